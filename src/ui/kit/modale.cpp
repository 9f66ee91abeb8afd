/*
 * Provides the framed windows of the interface and the standard questions put to the user.
 * `charpente` builds one frame of title, banner, scrolling body and footer, which both `Dialogue`,
 * a modal window, and `Page`, a widget stacked in a `Navigateur` or shown as its own window, take
 * as their own. A page ends through `done`, which leaves the workspace, emits its signals and
 * schedules the deletion. Questions and file, text and colour choices first look in the shared
 * `Guichet` for a replacement function and otherwise open the Qt dialog, holding an
 * `occupation::Cession` meanwhile.
 */
#include "ui/kit/modale.h"

#include "ui/kit/ecran.h"
#include "ui/kit/occupation.h"

#include "socle/valeurs.h"
#include "ui/kit/role.h"
#include "ui/kit/surimpression.h"
#include "ui/kit/widgets.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace modale {

namespace {

// Room left to a page opened as its own window.
constexpr int LARGEUR_FENETRE_MIN = 480;
constexpr int HAUTEUR_FENETRE = std::min(HAUTEUR_MAX, 720);
// Longest breadcrumb label, in characters.
constexpr int TITRE_COURT = 40;

// One set of replacement functions for the whole process, created on first use. An empty member
// leaves the Qt dialog in place.
Guichet& guichet() {
    static Guichet g;
    return g;
}

// Plain text is forced, so a title or question holding "<b>" shows those characters instead of
// being formatted.
QLabel* etiquette_plate(const QString& texte, const QString& objet, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(texte);
    l->setObjectName(objet);
    return l;
}

}  // namespace

// The widget's own screen comes first, then the primary one. The fixed rectangle serves only when
// there is no screen at all, so callers get a zone to compute with in each case.
QRect zone_disponible(const QWidget* widget) {
    QScreen* ecran = widget ? widget->screen() : nullptr;
    if (!ecran) ecran = QGuiApplication::primaryScreen();
    return ecran ? ecran->availableGeometry() : ECRAN_DE_REPLI;
}

// Works from the measures alone and touches no widget. The size is settled first, then the
// position, because the position depends on the final size.
QRect geometrie_ajustee(const Mesures& m) {
    const int largeur_max = static_cast<int>(m.zone.width() * PART_ECRAN);
    const int hauteur_max = static_cast<int>(m.zone.height() * PART_ECRAN);
    int largeur = 0;
    int hauteur = 0;
    // A size already set explicitly keeps its height, even above HAUTEUR_MAX; otherwise the size
    // hint is used and its height capped. In both cases the width is at least the one asked for: a
    // hint of 300 with 440 asked gives 440.
    if (m.redimensionnee) {
        largeur = std::max(m.taille.width(), m.largeur);
        hauteur = m.taille.height();
    } else {
        largeur = std::max(m.indice.width(), m.largeur);
        hauteur = std::min(m.indice.height(), HAUTEUR_MAX);
    }
    // The minimum is applied last and so wins over the share of the screen: with a limit of 400
    // and a minimum of 480, the width is 480.
    largeur = std::max(std::min(largeur, largeur_max), m.minimum.width());
    hauteur = std::max(std::min(hauteur, hauteur_max), m.minimum.height());
    const QPoint centre = m.centre.value_or(m.zone.center());
    // Both sizes are at least 0 here, so halving them is the floor division.
    int x = std::min(std::max(centre.x() - largeur / 2, m.zone.left()), m.zone.right() - largeur);
    // Keeps the window inside the zone's far edge. With a zone from 0 to 1079, a centre at 1000
    // and a height of 500, the wanted top is 750 and the result 579.
    int y = std::min(std::max(centre.y() - hauteur / 2, m.zone.top()), m.zone.bottom() - hauteur);
    // A window larger than the zone gets a far-edge limit that lies before the near edge. This
    // second bound brings it back to the top left corner, so its title stays in view and the
    // overflow goes right and down.
    x = std::max(x, m.zone.left());
    y = std::max(y, m.zone.top());
    return {x, y, largeur, hauteur};
}

// Fills `fenetre` and returns pointers to the parts callers change later. The widgets belong to
// `fenetre` through Qt's parent links, so the returned structure owns nothing and must not be used
// after the window is gone. A `colonne` above 0 limits the body's width; 0 lets it fill the
// window.
Charpente charpente(QWidget* fenetre, const QString& titre, const QString& sous_titre, int colonne) {
    Charpente c;
    auto* exterieur = new QVBoxLayout(fenetre);
    exterieur->setContentsMargins(0, 0, 0, 0);
    exterieur->setSpacing(0);

    auto* tete = new QWidget(fenetre);
    auto* disposition_tete = new QVBoxLayout(tete);
    disposition_tete->setContentsMargins(24, 20, 24, 12);
    disposition_tete->setSpacing(4);
    c.titre = etiquette_plate(titre, QStringLiteral("TitrePage"), tete);
    c.titre->setWordWrap(false);
    disposition_tete->addWidget(c.titre);
    c.sous_titre = etiquette_plate(sous_titre, QStringLiteral("SousTitre"), tete);
    c.sous_titre->setWordWrap(true);
    // Hidden when empty, so that the header keeps no blank line for it.
    c.sous_titre->setVisible(!sous_titre.isEmpty());
    disposition_tete->addWidget(c.sous_titre);
    exterieur->addWidget(tete);

    // Given a parent but put in no layout: it is laid over the header further down, once the
    // header exists.
    c.bandeau = new widgets::Bandeau(QString(), QStringLiteral("alerte"), QString(), fenetre);

    auto* defilant = new QScrollArea(fenetre);
    // The body follows the width of the view, and with the horizontal bar off its content has to
    // wrap or shrink; only the height scrolls.
    defilant->setWidgetResizable(true);
    defilant->setFrameShape(QFrame::NoFrame);
    defilant->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* contenu = new QWidget();
    contenu->setObjectName(QStringLiteral("CorpsEcran"));
    c.corps = new QVBoxLayout(contenu);
    c.corps->setContentsMargins(24, 8, 24, 16);
    c.corps->setSpacing(12);
    // The frame around the body exists to centre it. With a column of 800 in a view of 1200, the
    // body stops at its maximum and the two side stretches share the other 400, 200 each. In a
    // narrower view the factor of 100 gives the body nearly all the width.
    if (colonne > 0) {
        contenu->setMaximumWidth(colonne);
        auto* cadre = new QWidget();
        cadre->setObjectName(QStringLiteral("CorpsEcran"));
        auto* centre = new QHBoxLayout(cadre);
        centre->setContentsMargins(0, 0, 0, 0);
        centre->addStretch(1);
        centre->addWidget(contenu, 100);
        centre->addStretch(1);
        defilant->setWidget(cadre);
    } else {
        defilant->setWidget(contenu);
    }
    exterieur->addWidget(defilant, 1);
    // The banner lies over the title: a refusal comes without moving the fields, and covers none.
    surimpression::poser_sur(c.bandeau, tete);

    auto* pied = new QWidget(fenetre);
    c.boutons = new QHBoxLayout(pied);
    c.boutons->setContentsMargins(24, 12, 24, 20);
    c.boutons->setSpacing(10);
    // This stretch separates the footer's two sides: buttons appended after it sit on the right,
    // those inserted at index 0 sit on the left.
    c.boutons->addStretch(1);
    exterieur->addWidget(pied);
    return c;
}

// The button gets its parent when it enters the footer's layout. Left buttons are inserted at the
// front, so adding A then B on the left shows B, A; right buttons keep the order of the calls.
QPushButton* ajouter_bouton(const Charpente& cadre, const QString& texte, const QString& role, bool a_gauche) {
    auto* b = new QPushButton(texte);
    // The parameter has the same name as the namespace, but before "::" only namespaces and types
    // are looked up, so the call still reaches the namespace's function.
    if (!role.isEmpty()) role::poser(b, role);
    // The default mark is what Return looks for, in Qt's dialogs and in `Page::keyPressEvent`.
    if (role == QLatin1String("principal")) b->setDefault(true);
    if (a_gauche) {
        cadre.boutons->insertWidget(0, b);
    } else {
        cadre.boutons->addWidget(b);
    }
    // Tab walks the footer as it reads, from left to right, whatever order its buttons came in.
    QWidget* precedent = nullptr;
    for (int i = 0; i < cadre.boutons->count(); ++i) {
        QWidget* w = cadre.boutons->itemAt(i)->widget();
        // The stretch is an item without a widget and takes no place in the tab order.
        if (!w) continue;
        if (precedent) QWidget::setTabOrder(precedent, w);
        precedent = w;
    }
    return b;
}

// --- Dialogue ---

Dialogue::Dialogue(const QString& titre_, const QString& sous_titre_, QWidget* parent, int largeur_)
    : QDialog(parent),
      largeur(largeur_) {
    setWindowTitle(titre_);
    setModal(true);
    // The smaller of the two widths, so a dialog asked narrower than LARGEUR_MIN is not forced
    // wider.
    setMinimumSize(std::min(largeur, LARGEUR_MIN), HAUTEUR_MIN);
    setSizeGripEnabled(true);
    // Assigns only the frame part of this object, so `titre`, `corps`, `boutons` and `bandeau` can
    // be used from here on. They must not be read before this line.
    static_cast<Charpente&>(*this) = charpente(this, titre_, sous_titre_);
}

void Dialogue::showEvent(QShowEvent* evenement) {
    // Fitted on the first showing only. A dialog hidden and shown again keeps the size and place
    // the user gave it.
    if (!ajustee_) {
        ajustee_ = true;
        ajuster_a_l_ecran();
    }
    QDialog::showEvent(evenement);
}

// Runs when the content is in place, since the size hint depends on it. The dialog goes over the
// middle of its owner's window, or of the screen's zone without an owner.
void Dialogue::ajuster_a_l_ecran() {
    QWidget* proprietaire = parentWidget();
    Mesures m;
    m.zone = zone_disponible(proprietaire ? proprietaire : this);
    m.taille = size();
    // Qt sets this attribute on an explicit `resize`, so a size chosen by the caller before
    // showing is kept. The `resize` below sets it too: a second call would start from the fitted
    // size and not from the hint.
    m.redimensionnee = testAttribute(Qt::WA_Resized);
    m.indice = sizeHint();
    m.largeur = largeur;
    m.minimum = minimumSize();
    if (proprietaire) m.centre = proprietaire->window()->frameGeometry().center();
    const QRect g = geometrie_ajustee(m);
    resize(g.size());
    move(g.topLeft());
}

void Dialogue::dire(const QString& texte, const QString& ton) { bandeau->poser(texte, ton); }

QPushButton* Dialogue::bouton(const QString& texte, const QString& role, bool a_gauche) {
    return ajouter_bouton(*this, texte, role, a_gauche);
}

// --- Page ---

Navigateur* navigateur_de(QWidget* widget) {
    // The search starts at the widget itself and climbs through its parents, so the nearest
    // workspace wins. A null widget gives null.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* n = dynamic_cast<Navigateur*>(w)) return n;
    }
    return nullptr;
}

// The owner is also kept in `origine`, where `open` and `done` start their search for a workspace.
// A page narrower than COLONNE_DE_LECTURE gets a centred column of that width; a wider one uses
// the full width.
Page::Page(const QString& titre_, const QString& sous_titre_, QWidget* parent, int largeur_)
    : QWidget(parent),
      largeur(largeur_),
      origine(parent) {
    setObjectName(QStringLiteral("Page"));
    setWindowTitle(titre_);
    setAttribute(Qt::WA_DeleteOnClose);
    static_cast<Charpente&>(*this) =
        charpente(this, titre_, sous_titre_, largeur < COLONNE_DE_LECTURE ? COLONNE_DE_LECTURE : 0);
}

// The ellipsis counts in the limit: a title of 40 characters is returned whole, one of 41 becomes
// its first 39 and the ellipsis. An empty title falls back on the window's.
QString Page::titre_court() const {
    QString t = titre->text();
    if (t.isEmpty()) t = windowTitle();
    if (valeurs::longueur(t) <= TITRE_COURT) return t;
    return valeurs::debut(t, TITRE_COURT - 1) + QChar(0x2026);
}

void Page::open() {
    if (Navigateur* espace = navigateur_de(origine)) {
        // The workspace's floating search button stands over the bottom right corner: the
        // footer's last button keeps clear of it.
        if (boutons) {
            QMargins marges = boutons->contentsMargins();
            // Taking the larger margin, not adding to it, means that opening the page again does
            // not widen it further.
            marges.setRight(std::max(marges.right(), ecran::PLACE_DU_BOUTON_FLOTTANT));
            boutons->setContentsMargins(marges);
        }
        espace->empiler(this);
        return;
    }
    // Without a workspace the page becomes a top-level window, though it may have a parent.
    // Changing the flag hides the widget, so `show` has to come after.
    setWindowFlag(Qt::Window, true);
    resize(std::max(largeur, LARGEUR_FENETRE_MIN), HAUTEUR_FENETRE);
    show();
}

// The single end of a page. It leaves the screen first, so handlers of the signals find the
// workspace without it; then come `finished` and one of `accepted` or `rejected`.
void Page::done(int resultat) {
    // Closing can lead here more than once, for instance when a close event reaches a page already
    // ended. Only the first result counts and the signals go out once.
    if (finie_) return;
    finie_ = true;
    Navigateur* espace = navigateur_de(origine);
    // When the owner leads to no workspace, the page's own parents are searched.
    if (!espace) espace = navigateur_de(this);
    if (espace) {
        espace->retirer_la_page(this);
    } else {
        hide();
    }
    // A handler may delete the page; nothing of it is read once it is gone.
    QPointer<Page> garde(this);
    Q_EMIT finished(resultat);
    if (!garde) return;
    // Any result other than 0 counts as accepted.
    if (resultat != 0) {
        Q_EMIT accepted();
    } else {
        Q_EMIT rejected();
    }
    // The guard is tested first because reading the attribute needs a live page. Deletion waits
    // for the event loop, since `closeEvent` or a button's click may still be running on this page
    // further up the stack.
    if (garde && testAttribute(Qt::WA_DeleteOnClose)) deleteLater();
}

// Closing is a refusal. This hides the QWidget method without overriding it: a call through a
// QWidget pointer goes to Qt's `close`, whose event then arrives in `closeEvent`.
bool Page::close() {
    reject();
    return true;
}

void Page::closeEvent(QCloseEvent* evenement) {
    reject();
    QWidget::closeEvent(evenement);
}

void Page::dire(const QString& texte, const QString& ton) { bandeau->poser(texte, ton); }

QPushButton* Page::bouton(const QString& texte, const QString& role, bool a_gauche) {
    return ajouter_bouton(*this, texte, role, a_gauche);
}

// The question is put only when the page is still open and there is something to lose; a no leaves
// the page as it was.
void Page::fermer_sans_perdre(bool a_perdre, const QString& titre, const QString& question) {
    if (!est_finie() && a_perdre && !confirmer(this, titre, question, QStringLiteral("Fermer sans enregistrer")))
        return;
    reject();
}

// Gives a page the keys a QDialog handles by itself: Escape abandons, Return presses a button.
// Other keys go on to QWidget.
void Page::keyPressEvent(QKeyEvent* evenement) {
    const int touche = evenement->key();
    if (touche == Qt::Key_Escape) {
        evenement->accept();
        abandonner();
        return;
    }
    if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
        QWidget* focus = focusWidget();
        // The casts give null when nothing has the focus, and Return then goes to the default
        // button. In a multi-line field it never does, so typing cannot submit the page.
        const bool saisie_longue = qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus);
        auto* bouton_ = qobject_cast<QAbstractButton*>(focus);
        // Return on a focused push button presses it, as Space does (a box keeps Space for its tick).
        if (bouton_ && (qobject_cast<QPushButton*>(bouton_) || qobject_cast<QToolButton*>(bouton_)) &&
            bouton_->isEnabled() && bouton_->isVisible()) {
            evenement->accept();
            bouton_->click();
            return;
        }
        // Reached with a box, a radio button or a disabled button in focus: Return then presses
        // nothing, not even the default button.
        const bool sur_un_bouton = bouton_ != nullptr;
        if (!saisie_longue && !sur_un_bouton) {
            const QList<QPushButton*> boutons_ = findChildren<QPushButton*>();
            for (QPushButton* b : boutons_) {
                // The first usable default button is pressed. `isHidden` is true only for a button
                // hidden itself, not for one whose parent is not shown.
                if (b->isDefault() && b->isEnabled() && !b->isHidden()) {
                    b->click();
                    evenement->accept();
                    return;
                }
            }
        }
    }
    QWidget::keyPressEvent(evenement);
}

// --- Confirmation ---

bool confirmer(QWidget* parent, const QString& titre, const QString& question, const QString& bouton,
               const QString& role) {
    // The question takes the subtitle's place, where long text wraps. The guarded pointer turns
    // null if the owner deletes the dialog while it runs.
    QPointer<Dialogue> d = new Dialogue(titre, question, parent, 440);
    QPushButton* annuler = d->bouton(QStringLiteral("Annuler"));
    QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
    QPushButton* oui = d->bouton(bouton, role);
    QObject::connect(oui, &QPushButton::clicked, d, &QDialog::accept);
    // A destructive answer is never the one Return gives: the safe button holds the keyboard.
    QPushButton* par_defaut = role == QLatin1String("danger") ? annuler : oui;
    // Set after both buttons exist, so it overrides the default that the "principal" role may have
    // given.
    par_defaut->setDefault(true);
    par_defaut->setFocus(Qt::OtherFocusReason);
    const int resultat = executer(*d);
    // The owner may have gone while the question was up, and the dialog with it.
    const bool confirme = d && resultat == QDialog::Accepted;
    // Deleting a null pointer does nothing, so this also holds when the dialog went with its
    // owner.
    delete d.data();
    return confirme;
}

// --- The seam ---

Guichet poser_le_guichet(Guichet g) { return std::exchange(guichet(), std::move(g)); }

// A replacement's return value is taken as the dialog's result, so it must follow QDialog's codes
// for `confirmer` to read it.
int executer(QDialog& dialogue) {
    const occupation::Cession cession;  // the question takes the input, whatever scope is open
    if (guichet().executer) return guichet().executer(dialogue);
    return dialogue.exec();
}

// Returns an empty string when the user cancels Qt's dialog.
QString fichier_a_ouvrir(QWidget* parent, const QString& titre, const QString& dossier, const QString& filtre) {
    const occupation::Cession cession;
    if (guichet().fichier_a_ouvrir) return guichet().fichier_a_ouvrir(parent, titre, dossier, filtre);
    return QFileDialog::getOpenFileName(parent, titre, dossier, filtre);
}

QString fichier_a_enregistrer(QWidget* parent, const QString& titre, const QString& chemin, const QString& filtre) {
    const occupation::Cession cession;
    if (guichet().fichier_a_enregistrer) return guichet().fichier_a_enregistrer(parent, titre, chemin, filtre);
    return QFileDialog::getSaveFileName(parent, titre, chemin, filtre);
}

std::pair<QString, QString> fichier_et_filtre_a_enregistrer(QWidget* parent, const QString& titre,
                                                            const QString& chemin, const QString& filtres) {
    const occupation::Cession cession;
    if (guichet().fichier_et_filtre_a_enregistrer)
        return guichet().fichier_et_filtre_a_enregistrer(parent, titre, chemin, filtres);
    // The simpler replacement serves when the specific one is absent; it knows no filter, so the
    // second value is empty.
    if (guichet().fichier_a_enregistrer)
        return {guichet().fichier_a_enregistrer(parent, titre, chemin, filtres), QString()};
    QString choisi;
    const QString fichier = QFileDialog::getSaveFileName(parent, titre, chemin, filtres, &choisi);
    // Qt has written the filter the user picked into `choisi`.
    return {fichier, choisi};
}

std::optional<QString> saisir_texte(QWidget* parent, const QString& titre, const QString& libelle,
                                    const QString& texte) {
    const occupation::Cession cession;
    if (guichet().saisir_texte) return guichet().saisir_texte(parent, titre, libelle, texte);
    bool ok = false;
    const QString lu = QInputDialog::getText(parent, titre, libelle, QLineEdit::Normal, texte, &ok);
    // Cancelling gives no value, while an empty text that was confirmed gives an empty string; the
    // text alone could not tell them apart.
    if (!ok) return std::nullopt;
    return lu;
}

// Cancelling Qt's dialog gives an invalid colour, not `initiale`, so callers have to test
// `isValid()`.
QColor choisir_couleur(QWidget* parent, const QString& titre, const QColor& initiale) {
    const occupation::Cession cession;
    if (guichet().choisir_couleur) return guichet().choisir_couleur(parent, titre, initiale);
    return QColorDialog::getColor(initiale, parent, titre);
}

}  // namespace modale
