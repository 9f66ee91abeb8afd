// The described record window: its frame, the read of its record and the drawing of the head,
// the tabs and their blocks. The actions at its foot are in fiche_decrite_gestes.cpp.
#include "ui/fiche/fiche_decrite.h"

#include "api/client.h"
#include "api/etablissement.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/kit/cartes.h"
#include "ui/kit/theme.h"
#include "ui/kit/vignettes.h"
#include "ui/kit/widgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace fiche_decrite {

// The fallback for a word missing from this table is the caller's choice, and the three callers
// differ: `_cellule` gets an empty tone, the state pill in `_dessiner` takes "neutre", and a
// figure card keeps the word as it came. A word added here therefore changes cells, pill and
// figures at once.
const QHash<QString, QString>& TONS() {
    static const QHash<QString, QString> t = {{QStringLiteral("mint"), QStringLiteral("ok")},
                                              {QStringLiteral("amber"), QStringLiteral("alerte")},
                                              {QStringLiteral("coral"), QStringLiteral("erreur")},
                                              {QStringLiteral("violet"), QStringLiteral("accent")}};
    return t;
}

// Only "personnel" strays from the fallback of `chemin_de`, which would add an "s" and read
// "/personnels/{id}/"; the two other entries give the same path as the fallback would.
const QHash<QString, QString>& CHEMINS() {
    static const QHash<QString, QString> c = {{QStringLiteral("enseignant"), QStringLiteral("/enseignants/{id}/")},
                                              {QStringLiteral("parent"), QStringLiteral("/parents/{id}/")},
                                              {QStringLiteral("personnel"), QStringLiteral("/personnel/{id}/")}};
    return c;
}

// The type is encoded while the template is built, and the identifier only when it replaces
// "{id}", so neither can add a segment of its own. A type "salle" with identifier "12" has no
// entry in the table and gives "/salles/12/"; "personnel" with "7" gives "/personnel/7/".
QString chemin_de(const QString& type_fiche, const QString& identifiant) {
    const QString gabarit = CHEMINS().value(type_fiche, QLatin1Char('/') + api::etablissement::_segment(type_fiche) +
                                                            QStringLiteral("s/{id}/"));
    QString chemin = gabarit;
    return chemin.replace(QStringLiteral("{id}"), api::etablissement::_segment(identifiant));
}

// An empty path or one that opens with a scheme fails on the first test, since neither starts with
// "/". The character test then runs over the whole text, query included, while the segment test
// below looks at the path part alone.
bool chemin_sur(const QString& chemin) {
    if (!chemin.startsWith(QLatin1Char('/')) || chemin.startsWith(QStringLiteral("//"))) return false;
    for (const QChar c : chemin)
        if (c == QLatin1Char('\\') || c.isSpace() || c.category() == QChar::Other_Control) return false;
    // The path part alone: a query or a fragment says nothing of where the request goes.
    const QString partie = chemin.section(QRegularExpression(QStringLiteral("[?#]")), 0, 0);
    for (const QString& segment : partie.split(QLatin1Char('/'))) {
        // Each segment is decoded after the split, so that an encoded separator shows up inside a
        // segment instead of passing for plain text: "/a/%2e%2e/b" is refused because its second
        // segment decodes to "..", and "/a/x%2Fy" because a "/" appears within one segment.
        // "/a/b?retour=../c" passes this loop, as its dots stand after the "?".
        const QString clair = QString::fromUtf8(QByteArray::fromPercentEncoding(segment.toUtf8()));
        if (clair == QLatin1String(".") || clair == QLatin1String("..") || clair.contains(QLatin1Char('/')) ||
            clair.contains(QLatin1Char('\\')))
            return false;
    }
    return true;
}

QString _texte(const Json& valeur) { return valeur.is_null() ? QString() : valeurs::texte(valeur); }

bool _vrai(const Json& valeur) { return !valeurs::vide(valeur); }

// A plain value becomes a cell with text alone, without tone, number or strong flag. For an
// object, an unknown tone word leaves the tone empty instead of passing the word on.
tableau::Cellule _cellule(const Json& brut) {
    if (!brut.is_object()) return tableau::Cellule{.texte = _texte(brut)};
    return tableau::Cellule{.texte = _texte(valeurs::champ(brut, "texte")),
                            .ton = TONS().value(_texte(valeurs::champ(brut, "ton"))),
                            .nombre = _vrai(valeurs::champ(brut, "nombre")),
                            .fort = _vrai(valeurs::champ(brut, "fort"))};
}

namespace {

// A container value as an array: anything else reads as an empty one.
const Json& liste(const Json& objet, std::string_view cle) {
    // The result is returned by reference, so the empty fallback has to outlive the call: a local
    // array would dangle. For the same reason a caller must keep `objet` alive for as long as it
    // uses the list.
    static const Json vide = Json::array();
    const Json& v = valeurs::champ(objet, cle);
    return v.is_array() ? v : vide;
}

// Whether a link leads somewhere: an object whose `id` is truthy.
bool mene(const Json& lien) { return lien.is_object() && _vrai(valeurs::champ(lien, "id")); }

}  // namespace

// Only the frame is built here, and nothing is read: the window shows the title it was given, or
// "Fiche" in its title when that is empty, until `charger` runs. The labels for names are set to
// plain text so that markup in a served value is shown as typed and not interpreted.
FicheDecrite::FicheDecrite(const QString& type_fiche_, const QString& identifiant_, const QString& titre_,
                           api::client::ClientApi* client_, cache::Cache* cache_, miroir::Miroir* miroir_,
                           std::optional<QSet<QString>> droits_, QWidget* parent)
    : modale::Page(titre_.isEmpty() ? QStringLiteral("Fiche") : titre_, QString(), parent, LARGEUR),
      type_fiche(type_fiche_),
      identifiant(identifiant_),
      client(client_),
      cache(cache_),
      miroir(miroir_),
      droits(std::move(droits_)) {
    setObjectName(QStringLiteral("FicheDecrite"));
    resize(LARGEUR, 720);

    auto* tete = new QHBoxLayout;
    tete->setSpacing(14);
    photo = new QLabel(this);
    photo->setFixedSize(COTE_PHOTO, COTE_PHOTO);
    photo->setAlignment(Qt::AlignCenter);
    tete->addWidget(photo, 0, Qt::AlignTop);
    auto* identite = new QVBoxLayout;
    identite->setSpacing(4);
    auto* ligne_nom = new QHBoxLayout;
    ligne_nom->setSpacing(10);
    nom = new QLabel(titre_, this);
    nom->setTextFormat(Qt::PlainText);
    nom->setObjectName(QStringLiteral("TitrePage"));
    ligne_nom->addWidget(nom);
    etat = new widgets::Pastille(QString(), QStringLiteral("neutre"), true, this);
    // The pill stays hidden until a record brings a state with a text; `_dessiner` is what shows
    // it.
    etat->hide();
    ligne_nom->addWidget(etat);
    ligne_nom->addStretch(1);
    identite->addLayout(ligne_nom);
    sous_nom = new QLabel(this);
    sous_nom->setTextFormat(Qt::PlainText);
    sous_nom->setObjectName(QStringLiteral("SousTitre"));
    sous_nom->setWordWrap(true);
    identite->addWidget(sous_nom);
    tete->addLayout(identite, 1);
    corps->insertLayout(0, tete);
    // `nom`, in the head, shows the name in place of the page's own title label. That label is
    // hidden but kept, and `_dessiner` still updates its text.
    titre->hide();

    onglets = new QTabWidget(this);
    onglets->setDocumentMode(true);
    corps->addWidget(onglets, 1);

    bouton_fermer = bouton(QStringLiteral("Fermer"));
    connect(bouton_fermer, &QPushButton::clicked, this, [this] { reject(); });
}

// `fiche` and `provenance` change only once a read has succeeded, so a failed reload leaves the
// drawn record as it was and changes only the banner. A refusal by the server says nothing about
// the network and emits no `reseau`; a missing network emits it with false.
void FicheDecrite::charger() {
    const QString chemin = chemin_de(type_fiche, identifiant);
    std::pair<Json, api::enseignant::Provenance> lu;
    try {
        // A window without a client takes the same way out as a missing network, through the
        // second handler, and `_lire` never gets a null reference.
        if (!client) throw HorsLigne(JAMAIS_LUE);
        lu = api::enseignant::_lire(*client, cache, chemin);
    } catch (const ErreurApi& e) {
        dire(QString::fromUtf8(e.what()), QStringLiteral("erreur"));
        return;
    } catch (const HorsLigne&) {
        Q_EMIT reseau(false, QString());
        dire(JAMAIS_LUE, QStringLiteral("alerte"));
        return;
    }
    provenance = lu.second;
    // A record is an object; any other answer reads as an empty record.
    fiche = lu.first.is_object() ? lu.first : Json::object();
    Q_EMIT reseau(provenance.en_ligne(), provenance.libelle());
    if (!provenance.en_ligne())
        dire(DU_CACHE + provenance.libelle() + QLatin1Char('.'), QStringLiteral("alerte"));
    else
        dire(QString());
    _dessiner();
}

// Draws from `fiche` alone, so that member must be set first. The name comes before the photo
// because the initials are taken from the text of `nom`; a record with an empty title keeps the
// name already shown.
void FicheDecrite::_dessiner() {
    const Json& tete = valeurs::objet_ou_vide(valeurs::champ(fiche, "tete"));
    if (const QString t = _texte(valeurs::champ(tete, "titre")); !t.isEmpty()) {
        nom->setText(t);
        // The breadcrumb and the window follow the name the record gives.
        titre->setText(t);
        setWindowTitle(t);
    }
    sous_nom->setText(_texte(valeurs::champ(tete, "sous_titre")));
    const Json& e = valeurs::champ(tete, "etat");
    if (e.is_object() && _vrai(valeurs::champ(e, "texte"))) {
        etat->setText(_texte(valeurs::champ(e, "texte")));
        etat->ton = TONS().value(_texte(valeurs::champ(e, "ton")), QStringLiteral("neutre"));
        etat->updateGeometry();
        etat->show();
    }
    _poser_la_photo(_texte(valeurs::champ(tete, "photo")), nom->text());

    // `removeTab` takes a page out of the tabs without deleting it, so each page is released by
    // hand or reloads would pile them up. The deferred deletion lets an event still being handled
    // by one of its widgets finish first.
    while (onglets->count() > 0) {
        QWidget* page = onglets->widget(0);
        onglets->removeTab(0);
        page->deleteLater();
    }
    // An entry that is not an object still gets its tab, empty and titled with a dash, so tab
    // positions match the positions in the record. Blocks that `_bloc` does not know return null
    // and take no room.
    for (const Json& onglet : liste(fiche, "onglets")) {
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        v->setContentsMargins(0, 12, 0, 0);
        v->setSpacing(18);
        if (onglet.is_object())
            for (const Json& bloc : liste(onglet, "blocs"))
                if (QWidget* w = _bloc(bloc)) v->addWidget(w);
        v->addStretch(1);
        const QString t = onglet.is_object() ? _texte(valeurs::champ(onglet, "titre")) : QString();
        onglets->addTab(page, t.isEmpty() ? QStringLiteral("\u2014") : t);
    }
    // The order matters: the focus chain reads `boutons_gestes`, so the action buttons have to be
    // drawn before it is laid.
    _dessiner_les_gestes();
    _ordonner_le_focus();
    _ajuster_les_tableaux();
}

void FicheDecrite::_ordonner_le_focus() {
    // Tab walks the window as it reads: the tabs, the buttons and tables of the pages, the actions,
    // "Fermer".
    QList<QWidget*> ordre{onglets->tabBar()};
    for (int i = 0; i < onglets->count(); ++i)
        for (QWidget* w : onglets->widget(i)->findChildren<QWidget*>())
            if ((qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractItemView*>(w)) &&
                (w->focusPolicy() & Qt::TabFocus))
                ordre << w;
    for (QPushButton* b : std::as_const(boutons_gestes)) ordre << b;
    ordre << bouton_fermer;
    // `setTabOrder` links one pair at a time, so the chain is laid from first to last, each widget
    // after the one already placed: tab bar, one table, one action and "Fermer" take three calls.
    for (qsizetype i = 1; i < ordre.size(); ++i) QWidget::setTabOrder(ordre[i - 1], ordre[i]);
}

// The widget comes back without a parent and the caller must place it in a layout, which adopts
// it. Null means the block is skipped.
QWidget* FicheDecrite::_bloc(const Json& bloc) {
    if (!bloc.is_object()) return nullptr;
    const Json& type = valeurs::champ(bloc, "type");
    if (type == "champs") return _carte_de_champs(_texte(valeurs::champ(bloc, "titre")), liste(bloc, "champs"));
    if (type == "tableau") return _tableau(bloc);
    if (type != "chiffres") return nullptr;
    // The kit's grid of figure cards: side by side, sharing the tab's width, while they hold there
    // at their least width; else on the fewest balanced rows, so that no card runs past the edge.
    auto* rangee = new widgets::GrilleDeCartes;
    QList<QWidget*> cartes_;
    for (const Json& chiffre : liste(bloc, "chiffres")) {
        if (cartes_.size() >= MAX_CHIFFRES) break;
        const QString valeur = _texte(valeurs::champ(chiffre, "valeur"));
        const QString mot = _texte(valeurs::champ(chiffre, "ton"));
        // An unknown tone word is passed through unchanged here: "mint" becomes "ok", and "ok"
        // stays "ok". Only an empty text is replaced by the dash, so a figure of 0 is shown as
        // "0".
        cartes_ << cartes::carte_chiffre(cartes::Indicateur(
            _texte(valeurs::champ(chiffre, "libelle")), valeur.isEmpty() ? QStringLiteral("\u2014") : valeur,
            TONS().value(mot, mot), _texte(valeurs::champ(chiffre, "precision"))));
    }
    rangee->poser(cartes_);
    return rangee;
}

widgets::Carte* FicheDecrite::_carte_de_champs(const QString& titre_carte, const Json& champs) {
    auto* carte = new widgets::Carte(titre_carte);
    auto* grille = new QGridLayout;
    grille->setHorizontalSpacing(18);
    grille->setVerticalSpacing(10);
    const theme::Theme& t = theme::Theme::actuel();
    int r = 0;
    for (const Json& paire : champs) {
        if (r >= MAX_LIGNES) break;
        // Each entry is expected as a [label, value] pair. A shorter or malformed one still takes
        // its row: ["Ville"] gives "VILLE" and a dash.
        const Json libelle = paire.is_array() && !paire.empty() ? paire[0] : Json("");
        const Json valeur = paire.is_array() && paire.size() > 1 ? paire[1] : Json("");
        auto* etiquette = new QLabel(_texte(libelle).toUpper());
        etiquette->setTextFormat(Qt::PlainText);
        etiquette->setObjectName(QStringLiteral("Etiquette"));
        grille->addWidget(etiquette, r, 0, Qt::AlignTop);
        const QString v = _texte(valeur);
        auto* champ = new QLabel(v.isEmpty() ? QStringLiteral("\u2014") : v);
        champ->setTextFormat(Qt::PlainText);
        champ->setWordWrap(true);
        champ->setTextInteractionFlags(Qt::TextSelectableByMouse);
        champ->setStyleSheet(QStringLiteral("color: ") + t.texte + QStringLiteral("; font-size: 13px;"));
        grille->addWidget(champ, r, 1);
        ++r;
    }
    grille->setColumnStretch(1, 1);
    carte->ajouter_rangee(grille);
    return carte;
}

widgets::Carte* FicheDecrite::_tableau(const Json& bloc) {
    auto* carte = new widgets::Carte(_texte(valeurs::champ(bloc, "titre")));
    const Json& toutes = liste(bloc, "lignes");
    const int n = static_cast<int>(std::min<std::size_t>(toutes.size(), MAX_LIGNES));
    QStringList entetes;
    for (const Json& c : liste(bloc, "colonnes")) entetes << _texte(c);
    // Rows without headers cannot be laid out either, so both cases show the block's own "vide"
    // sentence, or the general one. Past this point there is at least one row and one column,
    // which the reading of `toutes[0]` relies on.
    if (n == 0 || entetes.isEmpty()) {
        const QString vide = _texte(valeurs::champ(bloc, "vide"));
        auto* avis = new QLabel(vide.isEmpty() ? RIEN_A_MONTRER : vide);
        avis->setTextFormat(Qt::PlainText);
        avis->setObjectName(QStringLiteral("SousTitre"));
        avis->setWordWrap(true);
        carte->ajouter(avis);
        return carte;
    }
    auto* table = new QTableWidget;
    std::vector<tableau::Cellule> premieres;
    // The first row speaks for the whole table: its first strong cell picks the column that
    // stretches, and its cells guide the header alignment. A first row of "08:00", a strong
    // "Maths" and "B12" makes column 1 stretch.
    if (toutes[0].is_array())
        for (const Json& c : toutes[0]) premieres.push_back(_cellule(c));
    int etire = 0;
    for (std::size_t c = 0; c < premieres.size(); ++c)
        if (premieres[c].fort) {
            etire = static_cast<int>(c);
            break;
        }
    // A strong cell beyond the last header names no column: the first one stretches then.
    if (etire >= entetes.size()) etire = 0;
    tableau::habiller(table, entetes, etire);
    // Kept on the table itself because `_ajuster_les_tableaux` finds the tables again later and
    // needs the same column.
    table->setProperty("etire", etire);
    table->setRowCount(n);
    for (int r = 0; r < n; ++r) {
        const Json& rang = toutes[static_cast<std::size_t>(r)];
        // A malformed row is left blank, not removed, because links are matched to rows by index:
        // dropping it would shift every later row onto its neighbour's link.
        if (!rang.is_array()) continue;
        for (int c = 0; c < entetes.size() && c < static_cast<int>(rang.size()); ++c)
            tableau::poser_cellule(table, r, c, _cellule(rang[static_cast<std::size_t>(c)]));
    }
    tableau::aligner_entete(table, premieres);
    // The links live as long as the table: every closure below holds its own copy.
    const Json liens = liste(bloc, "liens");
    const bool clicable = std::any_of(liens.begin(), liens.end(), [](const Json& l) { return mene(l); });
    if (clicable) {
        connect(table, &QTableWidget::doubleClicked, this,
                [this, liens](const QModelIndex& index) { _suivre(liens, index.row()); });
        table->setToolTip(DOUBLE_CLIC);
        table->viewport()->setCursor(Qt::PointingHandCursor);
    }
    widgets::tableau_de_lecture(
        table, [this, liens](int r) { _suivre(liens, r); },
        [liens](int r) {
            return r >= 0 && r < static_cast<int>(liens.size()) && mene(liens[static_cast<std::size_t>(r)]);
        });
    // 34 pixels a row plus 44, capped at 360: 3 rows give 146, 9 give 350, and from 10 rows on
    // (384) the cap holds.
    table->setFixedHeight(std::min(360, 34 * n + 44));
    carte->ajouter(table);
    return carte;
}

// The list of links may be shorter than the table, hence the range test. "fiche" wins over
// "ressource" when both are present: {"id": 7, "fiche": "parent"} emits `ouvrir_fiche("parent",
// "7")`. A link with neither does nothing.
void FicheDecrite::_suivre(const Json& liens, int rang) {
    if (rang < 0 || rang >= static_cast<int>(liens.size())) return;
    const Json& lien = liens[static_cast<std::size_t>(rang)];
    if (!mene(lien)) return;
    const QString id = _texte(valeurs::champ(lien, "id"));
    if (_vrai(valeurs::champ(lien, "fiche"))) {
        Q_EMIT ouvrir_fiche(_texte(valeurs::champ(lien, "fiche")), id);
        return;
    }
    if (_vrai(valeurs::champ(lien, "ressource")))
        Q_EMIT ouvrir_ressource(_texte(valeurs::champ(lien, "ressource")), QVariantMap{{QStringLiteral("_voir"), id}});
}

// Column widths depend on the width the window really has, so this runs after each drawing and
// again on show and on resize, once the base class has handled the event.
void FicheDecrite::_ajuster_les_tableaux() {
    for (QTableWidget* table : findChildren<QTableWidget*>())
        if (table->columnCount() > 0) tableau::ajuster(table, table->property("etire").toInt());
}

void FicheDecrite::showEvent(QShowEvent* evenement) {
    modale::Page::showEvent(evenement);
    _ajuster_les_tableaux();
}

void FicheDecrite::resizeEvent(QResizeEvent* evenement) {
    modale::Page::resizeEvent(evenement);
    _ajuster_les_tableaux();
}

// The initials are drawn first and remain whenever no picture comes: no address, no mirror, or a
// thumbnail not ready yet. The pixmap is cleared before the text is set because a QLabel holds one
// content at a time.
void FicheDecrite::_poser_la_photo(const QString& adresse, const QString& nom_) {
    const theme::Theme& t = theme::Theme::actuel();
    photo->setPixmap(QPixmap());
    photo->setText(tableau::initiales_de(nom_));
    photo->setStyleSheet(QStringLiteral("background: ") + t.accent_fond + QStringLiteral("; color: ") + t.accent +
                         QStringLiteral("; border-radius: 16px; font-family: ") + theme::pile(t.police_titre) +
                         QStringLiteral("; font-size: 20px; font-weight: 700;"));
    if (adresse.isEmpty() || !miroir) return;
    // Created on the first photo needed, since it takes its folder and account from the mirror,
    // then reused by later drawings, so that `prete` is connected only once.
    if (!vignettes) {
        vignettes = new vignettes::Vignettes(client, miroir->dossier(), this, miroir->compte());
        connect(vignettes, &vignettes::Vignettes::prete, this, &FicheDecrite::_sur_photo);
    }
    if (const std::optional<QPixmap> deja = vignettes->vignette(adresse)) {
        _sur_photo(adresse, *deja);
        return;
    }
    vignettes->demander({adresse});
}

// Reached directly from `_poser_la_photo` when the thumbnail is at hand, or later through `prete`.
// The style goes first, so that the coloured square made for the initials does not show around the
// round picture; setting the pixmap replaces the initials.
void FicheDecrite::_sur_photo(const QString&, const QPixmap& pixmap) {
    photo->setStyleSheet(QString());
    photo->setPixmap(vignettes::ronde(pixmap, COTE_PHOTO));
}

}  // namespace fiche_decrite
