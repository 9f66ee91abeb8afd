/*
 * Turns a request path into a PDF on disk and shows it in a viewer. `ouvrir` picks where the file
 * comes from: a download through `obtenir`, the copy an earlier download left, or a drawing made
 * from a mirror row; the viewer then gets only a file path and reads the document from there. The
 * copy's name is computed from the path and the school alone, so the code that writes it and the
 * code that falls back on it find the same file without any index. In the viewer, buttons and
 * shortcuts end in `_aller`, which settles the page and then has `_dire_la_position` refresh the
 * label and the enabled buttons. Saving as PDF copies the file's bytes, while the image and the
 * printing render pages from the loaded document.
 */
#include "ui/kit/document.h"

#include "api/client.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "stockage/config.h"
#include "stockage/miroir.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace document {

// The order of the steps matters: removing a character can leave two spaces side by side, which
// become two hyphens and are only then merged. "Bulletin / Trimestre 1" loses its slash, becomes
// "Bulletin--Trimestre-1" and ends as "Bulletin-Trimestre-1.pdf". `nom_propose` relies on the
// result ending with the four characters ".pdf".
QString nom_de_fichier(const QString& texte) {
    static const QRegularExpression autres(QStringLiteral("[^\\p{L}\\p{N}_\\-. ]+"));
    static const QRegularExpression tirets(QStringLiteral("-{2,}"));
    QString t = texte;
    t.remove(autres);
    t = t.trimmed();
    t.replace(QLatin1Char(' '), QLatin1Char('-'));
    t.replace(tirets, QStringLiteral("-"));
    if (t.isEmpty()) t = QStringLiteral("document");
    return t + QStringLiteral(".pdf");
}

// `obtenir` and the fallback in `ouvrir` both build their path from this folder, so they must be
// given the same `compte` to meet on the same file. Without an account the files lie directly in
// "documents".
QString dossier_des_documents(const QString& dossier, const QString& compte) {
    QString d = QDir(dossier).filePath(QStringLiteral("documents"));
    if (!compte.isEmpty()) d = QDir(d).filePath(config::empreinte_du_compte(compte));
    return d;
}

QString nom_de_la_copie(const QString& chemin, const QString& ecole) {
    // The newline keeps school and path apart in the key: joined bare, school "a" with path "bc"
    // and school "ab" with path "c" would share one name.
    const QString cle = ecole.isEmpty() ? chemin : ecole + QLatin1Char('\n') + chemin;
    const QByteArray empreinte = QCryptographicHash::hash(cle.toUtf8(), QCryptographicHash::Sha256).toHex();
    // 32 hexadecimal digits keep 128 of the hash's 256 bits, so the name has a fixed length
    // whatever the path holds. Changing the key or this cut would orphan the copies already kept.
    return QStringLiteral("document-") + QString::fromLatin1(empreinte.left(32)) + QStringLiteral(".pdf");
}

// Climbs from the wanted folder to the first ancestor that exists, then creates the missing ones
// from the top down. With "/a" present and "/a/b/c" asked, the list becomes "/a/b", "/a/b/c".
void creer_le_dossier(const QString& dossier) {
    QDir d(dossier);
    if (d.exists()) return;
    QStringList a_creer;
    for (QDir p(dossier); !p.exists(); p = QDir(QFileInfo(p.absolutePath()).path())) {
        // Prepending puts the parent before the child, which `mkdir` needs because it makes one
        // level at a time.
        a_creer.prepend(p.absolutePath());
        // The parent of a root is the root itself, so a root that does not exist would keep the
        // loop going for ever.
        if (p.isRoot()) break;
    }
    for (const QString& chemin : a_creer) {
        // `mkdir` also fails when the folder has appeared since the climb, for instance made by
        // another process; the second test accepts that case.
        if (!QDir().mkdir(chemin) && !QDir(chemin).exists())
            throw FichierIllisible(QStringLiteral("Le dossier des documents ne peut pas être créé."));
        // Only folders created here are restricted; an ancestor that was already there keeps its
        // permissions. The execute bit is what lets the owner enter the folder.
        QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

// Only the download sits in the `try`, so the kept copy answers for a missing network and for
// nothing else: a refusal is passed on even when a copy exists.
QString obtenir(api::client::ClientApi& client, const QString& dossier, const QString& chemin, const QString& compte,
                const QString& ecole) {
    const QString dossier_ = dossier_des_documents(dossier, compte);
    const QString cible = QDir(dossier_).filePath(nom_de_la_copie(chemin, ecole));
    QByteArray octets;
    try {
        octets = client.telecharger(chemin);
    } catch (const HorsLigne&) {
        if (QFileInfo::exists(cible)) return cible;
        throw;
    }
    // Compares the first five bytes only. The test comes before the folder is made and the file
    // written, so a rejected answer changes nothing on disk.
    if (!octets.startsWith("%PDF-")) throw Erreur(PAS_UN_PDF);
    creer_le_dossier(dossier_);
    config::ecrire_atomique(cible, octets);
    QFile::setPermissions(cible, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return cible;
}

namespace {

// The mirror row whose identifier is the percent-decoded segment captured by `motif` in the whole
// path; null when the path does not match or the mirror lacks the row.
Json ligne_du_chemin(miroir::Miroir* miroir, const QString& chemin, const QRegularExpression& motif,
                     const char* ressource) {
    const QRegularExpressionMatch m = motif.match(chemin);
    if (!miroir || !m.hasMatch()) return Json();
    // Decoding comes after the match: an identifier holding an encoded slash, "a%2Fb", still fits
    // the single segment of the pattern and is looked up as "a/b".
    const QString identifiant = QUrl::fromPercentEncoding(m.captured(1).toUtf8());
    std::optional<Json> ligne = miroir->lire(QString::fromUtf8(ressource), identifiant);
    // A row that is not an object is turned into null as well, so callers need only test
    // `is_null`.
    return ligne && ligne->is_object() ? std::move(*ligne) : Json();
}

// The sentence of a refusal: the server's `message` or `detail`, else the error's own message.
QString phrase_du_refus(const ErreurApi& erreur) {
    const Json& corps = erreur.corps;
    if (corps.is_object()) {
        // "message" wins over "detail"; a field that is empty or not a string is passed over
        // rather than shown.
        for (const char* cle : {"message", "detail"}) {
            const auto it = corps.find(cle);
            if (it != corps.end() && it->is_string() && !it->get<std::string>().empty())
                return PREFIXE_REPONSE + QString::fromStdString(it->get<std::string>());
        }
    }
    return PREFIXE_REPONSE + erreur.message();
}

bool locale(const Json& ligne) { return valeurs::champ(ligne, "_local") == true; }

}  // namespace

std::pair<Json, miroir::Miroir*> _ligne_du_recu(miroir::Miroir* miroir, const QString& chemin) {
    // The pattern is anchored at both ends: a path with a query after "/pdf/" gives no row, and
    // `ouvrir` then treats it as an ordinary document with no local drawing to fall back on.
    static const QRegularExpression recu(QStringLiteral("^/ressources/encaissements/([^/]+)/pdf/$"));
    return {ligne_du_chemin(miroir, chemin, recu, "encaissements"), miroir};
}

Json _carte_du_miroir(miroir::Miroir* miroir, const QString& chemin) {
    static const QRegularExpression carte(QStringLiteral("^/ressources/eleves/([^/]+)/pdf/$"));
    return ligne_du_chemin(miroir, chemin, carte, "eleves");
}

// Card paths are tried first, then receipts, then everything else. Each route either sets
// `fichier` or returns a sentence. What `carte_locale` or `recu_local` throws is not caught here
// and reaches the caller as an exception, even when they are called from within a handler.
QString ouvrir(QWidget* parent, api::client::ClientApi* client, const QString& dossier, const QString& chemin,
               const QString& titre, const QString& compte, const QString& ecole, miroir::Miroir* miroir,
               vignettes::Vignettes* vignettes) {
    // The copy kept of the path: downloaded now, or kept by an earlier opening when the network
    // is gone (also without a client at all).
    const auto servi = [&]() -> QString {
        try {
            // A missing client is raised as a missing network, so both cases share the fallback
            // below.
            if (!client) throw HorsLigne(HORS_LIGNE);
            return obtenir(*client, dossier, chemin, compte, ecole);
        } catch (const HorsLigne&) {
            const QString copie = QDir(dossier_des_documents(dossier, compte)).filePath(nom_de_la_copie(chemin, ecole));
            // With a client, `obtenir` has already looked for this copy; the lookup here serves
            // the case without one. When there is no copy, the original HorsLigne goes on to the
            // caller's handlers.
            if (!QFileInfo::exists(copie)) throw;
            return copie;
        }
    };
    QString fichier;
    const Json eleve = _carte_du_miroir(miroir, chemin);
    if (!eleve.is_null()) {
        // The card needs no network: drawn here whenever the instance does not give it.
        const QMap<QString, QImage> images = _images_de_la_carte(vignettes, miroir, eleve);
        // A row still waiting on this workstation is not asked for over the network; it goes
        // straight to the drawing.
        if (!locale(eleve)) {
            // Handlers are tried in order, so the specific kinds come before the general Erreur.
            // All three leave `fichier` empty, which is the signal for the drawing below.
            try {
                fichier = servi();
            } catch (const HorsLigne&) {
            } catch (const ErreurApi&) {
            } catch (const Erreur&) {
                // An answer that is no PDF: the card is drawn here too.
            }
        }
        // `miroir` can be dereferenced here: a non-null `eleve` was read from it, and without a
        // mirror `_carte_du_miroir` gives null.
        if (fichier.isEmpty()) fichier = carte_locale(eleve, *miroir, dossier, compte, images);
    } else {
        // `ligne` is null for any path that is not a receipt's, so each use of `recu_local` below
        // is guarded by that test.
        const auto [ligne, miroir_] = _ligne_du_recu(miroir, chemin);
        if (!ligne.is_null() && locale(ligne)) {
            fichier = recu_local(ligne, miroir_, dossier, compte);
        } else {
            try {
                fichier = servi();
            } catch (const HorsLigne&) {
                if (ligne.is_null()) return HORS_LIGNE;
                fichier = recu_local(ligne, miroir_, dossier, compte);
            } catch (const ErreurApi& erreur) {
                // Only a 404 on a known row leads to the drawing. Any other refusal, a 403 for
                // example, is told to the person instead of being replaced by a local receipt.
                if (ligne.is_null() || erreur.statut != 404) return phrase_du_refus(erreur);
                fichier = recu_local(ligne, miroir_, dossier, compte);
            } catch (const Erreur& erreur) {
                return erreur.message();
            }
        }
    }
    auto* apercu = new ApercuPdf(fichier, titre, parent);
    apercu->open();
    return QString();
}

// Builds the view, its controls, then the bottom buttons. `_dire_la_position` touches the label,
// the view and four of the control buttons, so its first call must stay after all of them exist.
ApercuPdf::ApercuPdf(const QString& fichier_, const QString& titre_, QWidget* parent)
    : modale::Page(titre_, nom_de_fichier(titre_), parent, LARGEUR_APERCU),
      fichier(fichier_) {
    setObjectName(QStringLiteral("ApercuPdf"));
    resize(LARGEUR_APERCU, 900);
    pdf = new QPdfDocument(this);
    // The result is not tested: a file that does not load leaves `pages` at 0, and the label then
    // reads "Aucune page" with the zoom and page buttons disabled.
    pdf->load(fichier);
    vue = new QPdfView(this);
    vue->setObjectName(QStringLiteral("VuePdf"));
    vue->setPageMode(QPdfView::PageMode::MultiPage);
    vue->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    vue->setDocument(pdf);
    vue->setMinimumHeight(HAUTEUR_MINIMALE_VUE);
    // The controls of the view, above it: the zoom, then the pages and where the view stands.
    auto* barre = new QHBoxLayout;
    barre->setContentsMargins(0, 0, 0, 0);
    // The key given here only feeds the tooltip, as in "Zoom avant (Ctrl++)"; the working shortcut
    // is made by `raccourci` below, so a changed key must be changed in both places. The
    // accessible name carries the words because the button may show only a sign. With `TabFocus`,
    // a click leaves the focus where it was, for instance in the view.
    const auto commande = [this, barre](const QString& texte, const QString& aide, const QKeySequence& touche) {
        auto* b = new QPushButton(texte, this);
        b->setToolTip(aide + QStringLiteral(" (") + touche.toString(QKeySequence::NativeText) + QLatin1Char(')'));
        b->setAccessibleName(aide);
        b->setFocusPolicy(Qt::TabFocus);
        barre->addWidget(b);
        return b;
    };
    bouton_zoom_moins = commande(QStringLiteral("−"), QStringLiteral("Zoom arrière"), QKeySequence::ZoomOut);
    bouton_zoom_plus = commande(QStringLiteral("+"), QStringLiteral("Zoom avant"), QKeySequence::ZoomIn);
    bouton_ajuster =
        commande(QStringLiteral("Ajuster"), QStringLiteral("Ajuster à la largeur"), QKeySequence(Qt::CTRL | Qt::Key_0));
    barre->addStretch(1);
    bouton_page_precedente =
        commande(QStringLiteral("‹"), QStringLiteral("Page précédente"), QKeySequence(Qt::Key_PageUp));
    position = new QLabel(this);
    position->setObjectName(QStringLiteral("PositionPdf"));
    barre->addWidget(position);
    bouton_page_suivante =
        commande(QStringLiteral("›"), QStringLiteral("Page suivante"), QKeySequence(Qt::Key_PageDown));
    corps->addLayout(barre);
    corps->addWidget(vue, 1);
    // Dividing by the same step lets one zoom undo the other: 1.0 goes to 1.25 and back to 1.0,
    // unless a bound was met.
    connect(bouton_zoom_moins, &QPushButton::clicked, this, [this] { _zoomer(1.0 / PAS_DE_ZOOM); });
    connect(bouton_zoom_plus, &QPushButton::clicked, this, [this] { _zoomer(PAS_DE_ZOOM); });
    connect(bouton_ajuster, &QPushButton::clicked, this, [this] { _ajuster(); });
    connect(bouton_page_precedente, &QPushButton::clicked, this, [this] { _aller(page_courante() - 1); });
    connect(bouton_page_suivante, &QPushButton::clicked, this, [this] { _aller(page_courante() + 1); });
    // The keys act wherever the focus is in the page, the view's own scrolling included.
    const auto raccourci = [this](const QKeySequence& touche, auto geste) {
        auto* r = new QShortcut(touche, this);
        // This context limits the keys to the focus being in this page or its children, so they do
        // not act on another part of the window.
        r->setContext(Qt::WidgetWithChildrenShortcut);
        connect(r, &QShortcut::activated, this, geste);
    };
    raccourci(QKeySequence::ZoomIn, [this] { _zoomer(PAS_DE_ZOOM); });
    // On layouts where "+" needs Shift, Ctrl and the "=" key zoom in as well.
    raccourci(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { _zoomer(PAS_DE_ZOOM); });
    raccourci(QKeySequence::ZoomOut, [this] { _zoomer(1.0 / PAS_DE_ZOOM); });
    raccourci(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { _ajuster(); });
    raccourci(QKeySequence(Qt::Key_PageUp), [this] { _aller(page_courante() - 1); });
    raccourci(QKeySequence(Qt::Key_PageDown), [this] { _aller(page_courante() + 1); });
    // The page the view stands on follows the scrolling; a jump asked here is the page asked, even
    // when the view cannot bring it to its top (the last pages).
    connect(vue->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, [this](int page) {
        if (en_saut_) return;
        page_ = page;
        _dire_la_position();
    });
    _dire_la_position();
    // The subtitle label may be absent, hence the test.
    if (sous_titre) {
        const int n = pages();
        sous_titre->setText(nom_de_fichier(titre_) + QStringLiteral(" · ") + QString::number(n) +
                            (n > 1 ? QStringLiteral(" pages") : QStringLiteral(" page")));
        sous_titre->show();
    }
    // Each left button goes to the far left: the row reads "Enregistrer en image…",
    // "Enregistrer sous…", then "Imprimer" and "Fermer" at the right.
    bouton_enregistrer = bouton(QStringLiteral("Enregistrer sous…"), QString(), true);
    connect(bouton_enregistrer, &QPushButton::clicked, this, [this] { enregistrer_sous(); });
    bouton_image = bouton(QStringLiteral("Enregistrer en image…"), QString(), true);
    connect(bouton_image, &QPushButton::clicked, this, [this] { enregistrer_image(); });
    bouton_imprimer = bouton(QStringLiteral("Imprimer"), QStringLiteral("principal"));
    connect(bouton_imprimer, &QPushButton::clicked, this, [this] { imprimer(); });
    bouton_fermer = bouton(QStringLiteral("Fermer"));
    connect(bouton_fermer, &QPushButton::clicked, this, [this] { reject(); });
    // The keyboard goes through the view's controls, the view, then the buttons in the order the
    // row shows them.
    setTabOrder(bouton_zoom_moins, bouton_zoom_plus);
    setTabOrder(bouton_zoom_plus, bouton_ajuster);
    setTabOrder(bouton_ajuster, bouton_page_precedente);
    setTabOrder(bouton_page_precedente, bouton_page_suivante);
    setTabOrder(bouton_page_suivante, vue);
    setTabOrder(vue, bouton_image);
    setTabOrder(bouton_image, bouton_enregistrer);
    setTabOrder(bouton_enregistrer, bouton_imprimer);
    setTabOrder(bouton_imprimer, bouton_fermer);
}

int ApercuPdf::page_courante() const {
    const int n = pages();
    // Zero pages must be handled first: `std::clamp` has no defined result when its upper bound,
    // here -1, is below the lower one.
    return n == 0 ? 0 : std::clamp(page_, 0, n - 1);
}

// In Custom mode the view's own factor is the answer. When fitted, that factor does not tell the
// scale in use, so it is worked out from the page widths.
double ApercuPdf::zoom() const {
    if (vue->zoomMode() == QPdfView::ZoomMode::Custom || pages() == 0) return vue->zoomFactor();
    // Fitted to the width: the scale that puts the widest page across the view.
    double plus_large = 1;
    for (int p = 0; p < pages(); ++p) plus_large = std::max(plus_large, pdf->pagePointSize(p).width());
    // A page 595 points wide at 96 DPI takes about 793 pixels at scale 1; with 808 pixels left
    // between the margins, the scale is about 1.02. `plus_large` starts at 1, so the division
    // below never meets zero.
    const double points = plus_large * vue->logicalDpiX() / 72.0;
    const QMargins m = vue->documentMargins();
    return std::max(ZOOM_MIN, (vue->viewport()->width() - m.left() - m.right()) / points);
}

void ApercuPdf::_zoomer(double facteur) {
    // Read before the mode changes, because `zoom` in Custom mode would return the stored factor
    // instead of the fitted scale. From a fitted 1.02, zooming in thus gives 1.275; from 3.5 it
    // stops at 4.0 rather than 4.375.
    const double voulu = std::clamp(zoom() * facteur, ZOOM_MIN, ZOOM_MAX);
    vue->setZoomMode(QPdfView::ZoomMode::Custom);
    vue->setZoomFactor(voulu);
    // The page read stays in view at the new scale.
    _aller(page_courante());
}

void ApercuPdf::_ajuster() {
    vue->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    _aller(page_courante());
}

// A page out of range is brought to the nearest valid one. `en_saut_` covers the jump because the
// navigator may report another page while it runs: near the end, the view may stay on page 23 when
// 24 was asked, and without the flag `page_` would fall back to 23. The label and buttons are
// refreshed even when there are no pages.
void ApercuPdf::_aller(int page) {
    if (pages() > 0) {
        page_ = std::clamp(page, 0, pages() - 1);
        en_saut_ = true;
        vue->pageNavigator()->jump(page_, QPointF());
        en_saut_ = false;
    }
    _dire_la_position();
}

void ApercuPdf::_dire_la_position() {
    const int n = pages();
    position->setText(n == 0 ? QStringLiteral("Aucune page")
                             : QStringLiteral("Page ") + QString::number(page_courante() + 1) +
                                   QStringLiteral(" sur ") + QString::number(n));
    bouton_page_precedente->setEnabled(n > 0 && page_courante() > 0);
    bouton_page_suivante->setEnabled(n > 0 && page_courante() < n - 1);
    // Outside Custom mode zooming out stays possible whatever the fitted scale. In Custom mode the
    // exact comparison is enough, since `_zoomer` clamps to ZOOM_MIN itself; the same holds for
    // ZOOM_MAX below.
    bouton_zoom_moins->setEnabled(n > 0 && (vue->zoomMode() != QPdfView::ZoomMode::Custom || zoom() > ZOOM_MIN));
    bouton_zoom_plus->setEnabled(n > 0 && zoom() < ZOOM_MAX);
}

// Each page index used in this class is bounded by this count, so a document that is not ready is
// treated as having no pages.
int ApercuPdf::pages() const { return pdf && pdf->status() == QPdfDocument::Status::Ready ? pdf->pageCount() : 0; }

QString ApercuPdf::nom_propose(const QString& extension) const {
    QString nom = nom_de_fichier(titre ? titre->text() : windowTitle());
    // Drops the ".pdf" that `nom_de_fichier` appends, so "Bulletin.pdf" can become "Bulletin.png".
    // A suffix of another length there would need another count here.
    nom.chop(4);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(nom + extension);
}

void ApercuPdf::enregistrer_sous() {
    const QString cible = modale::fichier_a_enregistrer(
        this, QStringLiteral("Enregistrer le PDF"), nom_propose(QStringLiteral(".pdf")), QStringLiteral("PDF (*.pdf)"));
    // An empty path means that the dialog was dismissed; nothing is said.
    if (cible.isEmpty()) return;
    QFile source(fichier);
    // The kept file is read again at each save, so it may have gone or become unreadable since the
    // viewer opened.
    if (!source.open(QIODevice::ReadOnly)) {
        dire(QStringLiteral("Ce document ne se relit plus sur ce poste."), QStringLiteral("erreur"));
        return;
    }
    try {
        config::ecrire_a_partager(cible, source.readAll());
        dire(QStringLiteral("Enregistré : ") + cible, QStringLiteral("info"));
    } catch (const Erreur& erreur) {
        dire(erreur.message(), QStringLiteral("erreur"));
    }
}

QImage ApercuPdf::image_de_la_page(int page, int largeur) {
    // Beyond this many pixels a side, no image is made (a page reported 0 points wide and tall).
    constexpr double COTE_MAX = 32767;
    if (page < 0 || page >= pages() || largeur <= 0 || largeur > COTE_MAX) return QImage();
    const QSizeF taille = pdf->pagePointSize(page);
    // The height follows the page's proportions, rounded down: 595 by 842 points at 1600 pixels
    // wide gives 2264. The width counts as at least 1 point to avoid dividing by zero.
    const double hauteur = std::floor(largeur * taille.height() / std::max(taille.width(), 1.0));
    // Written as a negation so that a NaN is refused too, and placed before the cast to `int`,
    // which is undefined for a value out of range.
    if (!(hauteur >= 1 && hauteur <= COTE_MAX)) return QImage();
    return pdf->render(page, QSize(largeur, static_cast<int>(hauteur)));
}

void ApercuPdf::enregistrer_image() {
    const QString cible =
        modale::fichier_a_enregistrer(this, QStringLiteral("Enregistrer en image"), nom_propose(QStringLiteral(".png")),
                                      QStringLiteral("Image PNG (*.png)"));
    if (cible.isEmpty()) return;
    const QImage image = image_de_la_page(0);
    QByteArray octets;
    // The PNG is encoded in memory first, so a page that cannot be rendered or encoded leaves the
    // chosen file untouched.
    QBuffer tampon(&octets);
    if (image.isNull() || !tampon.open(QIODevice::WriteOnly) || !image.save(&tampon, "PNG")) {
        dire(QStringLiteral("La première page de ce document ne se dessine pas en image."), QStringLiteral("erreur"));
        return;
    }
    try {
        config::ecrire_a_partager(cible, octets);
        dire(QStringLiteral("Enregistré : ") + cible, QStringLiteral("info"));
    } catch (const Erreur& erreur) {
        dire(erreur.message(), QStringLiteral("erreur"));
    }
}

void ApercuPdf::imprimer() {
    QPrinter imprimante(QPrinter::HighResolution);
    // Set before the dialog opens, so this is what it starts from. `dessiner` reads the layout
    // back from the printer afterwards and follows what was chosen there.
    imprimante.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPrintDialog dialogue(&imprimante, this);
    dialogue.setWindowTitle(QStringLiteral("Imprimer"));
    if (modale::executer(dialogue) != QDialog::Accepted) return;
    if (!dessiner(imprimante)) {
        dire(QStringLiteral("L'imprimante ne répond pas."), QStringLiteral("erreur"));
        return;
    }
    dire(QStringLiteral("Envoyé à l'imprimante."), QStringLiteral("info"));
}

bool ApercuPdf::dessiner(QPrinter& imprimante) {
    QPainter peintre;
    if (!peintre.begin(&imprimante)) return false;
    // Caps the raster, not the printed size: at 1200 DPI the factor is 300 / 1200 = 0.25, and a
    // printer at 300 DPI or less keeps 1.0.
    const double reduction = std::min(1.0, static_cast<double>(DPI_IMPRESSION_MAX) / imprimante.resolution());
    for (int p = 0; p < pages(); ++p) {
        // Asked for before every page but the first, so no blank sheet follows the last one.
        if (p > 0) imprimante.newPage();
        // The painter's origin is the printable area's top-left corner.
        const QSizeF aire = imprimante.pageLayout().paintRectPixels(imprimante.resolution()).size();
        const QSizeF taille = pdf->pagePointSize(p);
        // The sheet has already been started, so a page without a usable size leaves it blank and
        // the following pages keep their places.
        if (!(taille.width() > 0 && taille.height() > 0) || aire.isEmpty()) continue;
        // For a 600 by 800 page in an area of 9900 by 14000 pixels, the scale is 16.5, the target
        // 9900 by 13200, and 400 pixels stay free above and below. With a reduction of 0.25 the
        // raster is 2475 by 3300.
        const QSizeF cible = taille.scaled(aire, Qt::KeepAspectRatio);
        const QRectF place(QPointF((aire.width() - cible.width()) / 2, (aire.height() - cible.height()) / 2), cible);
        const QSize pixels(std::max(1, static_cast<int>(cible.width() * reduction)),
                           std::max(1, static_cast<int>(cible.height() * reduction)));
        // On white and opaque: a sheet has no transparency to carry, and the spooled file no mask.
        QImage page(pixels, QImage::Format_RGB32);
        page.fill(Qt::white);
        // The temporary painter ends with this statement, so nothing is still painting on `page`
        // when it is drawn on the printer.
        QPainter(&page).drawImage(0, 0, pdf->render(p, pixels));
        // `place` is in printer pixels, so a reduced raster is stretched back to the full target
        // size here.
        peintre.drawImage(place, page);
    }
    peintre.end();
    return true;
}

}  // namespace document
