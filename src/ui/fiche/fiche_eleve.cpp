// The pupil's record window: its frame, its loading and its drawing.
#include "ui/fiche/fiche_eleve.h"

#include "api/etablissement.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStringList>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace fiche {

namespace {

// A row without a name still gives the window a title.
QString titre_de(const Json& ligne) {
    const QString t = _texte(valeurs::champ(ligne, "nom_complet"));
    return t.isEmpty() ? QStringLiteral("Élève") : t;
}

QLabel* etiquette_simple(const QString& texte, const QString& objet) {
    auto* l = new QLabel(texte);
    // Plain text keeps Qt from reading markup in a name: "<b>" shows as typed.
    l->setTextFormat(Qt::PlainText);
    l->setObjectName(objet);
    return l;
}

QPushButton* lien(const QString& bulle) {
    auto* b = new QPushButton;
    b->setProperty("role", QStringLiteral("discret"));
    b->setToolTip(bulle);
    // Hidden until _poser_les_liens finds a target for it.
    b->setHidden(true);
    return b;
}

}  // namespace

// The row alone is enough for the frame and the name; the state, the links and the documents stay
// hidden until a record is drawn. A row that is no object becomes an empty one, so later lookups
// in `ligne` always start from an object.
FicheEleve::FicheEleve(const Json& ligne_, api::client::ClientApi* client_, cache::Cache* cache_,
                       miroir::Miroir* miroir_, std::optional<QSet<QString>> droits_, QWidget* parent)
    : modale::Page(titre_de(ligne_), QString(), parent, LARGEUR),
      ligne(ligne_.is_object() ? ligne_ : Json::object()),
      client(client_),
      cache(cache_),
      miroir(miroir_),
      droits(std::move(droits_)),
      identifiant(valeurs::texte_ou_vide(valeurs::champ(ligne_, "id"))) {
    setObjectName(QStringLiteral("FicheEleve"));
    resize(LARGEUR, 720);

    auto* tete = new QHBoxLayout;
    tete->setSpacing(14);
    photo = new QLabel;
    photo->setObjectName(QStringLiteral("Avatar"));
    photo->setFixedSize(COTE_PHOTO, COTE_PHOTO);
    tete->addWidget(photo);
    auto* identite = new QVBoxLayout;
    identite->setSpacing(4);
    auto* ligne_nom = new QHBoxLayout;
    ligne_nom->setSpacing(10);
    nom = etiquette_simple(_texte(valeurs::champ(ligne, "nom_complet")), QStringLiteral("TitrePage"));
    etat = new widgets::Pastille(QString(), QStringLiteral("neutre"));
    etat->setHidden(true);
    ligne_nom->addWidget(nom);
    ligne_nom->addWidget(etat);
    ligne_nom->addStretch(1);
    identite->addLayout(ligne_nom);
    sous_nom = etiquette_simple(QString(), QStringLiteral("SousTitre"));
    identite->addWidget(sous_nom);
    auto* liens = new QHBoxLayout;
    liens->setSpacing(8);
    bouton_classe = lien(QStringLiteral("Ouvrir la fiche de la classe"));
    bouton_tuteur = lien(QStringLiteral("Ouvrir la fiche du tuteur"));
    connect(bouton_classe, &QPushButton::clicked, this, [this] { _ouvrir_la_classe(); });
    connect(bouton_tuteur, &QPushButton::clicked, this, [this] { _ouvrir_le_tuteur(); });
    liens->addWidget(bouton_classe);
    liens->addWidget(bouton_tuteur);
    liens->addStretch(1);
    identite->addLayout(liens);
    tete->addLayout(identite, 1);
    // Index 0 puts the head above what the page already placed in its body.
    corps->insertLayout(0, tete);
    // The page's own title would repeat the name the head shows.
    titre->setHidden(true);

    onglets = new QTabWidget;
    onglets->setDocumentMode(true);
    // Each tab page gets its layout here, and _vider relies on it: it empties that layout and
    // leaves a page without one untouched.
    const auto page = [this](const QString& libelle) {
        auto* p = new QWidget;
        auto* d = new QVBoxLayout(p);
        d->setContentsMargins(0, 12, 0, 0);
        onglets->addTab(p, libelle);
        return p;
    };
    page_profil = page(QStringLiteral("Profil"));
    page_scolarite = page(QStringLiteral("Scolarité"));
    page_notes = page(QStringLiteral("Notes"));
    page_absences = page(QStringLiteral("Absences"));
    corps->addWidget(onglets, 1);

    bouton_fermer = bouton(QStringLiteral("Fermer"));
    connect(bouton_fermer, &QPushButton::clicked, this, [this] { reject(); });
    bouton_carte = bouton(QStringLiteral("Carte d'élève"), QString(), true);
    connect(bouton_carte, &QPushButton::clicked, this, [this] { _ouvrir_la_carte(); });
    bouton_bulletin = bouton(QStringLiteral("Bulletin"), QString(), true);
    connect(bouton_bulletin, &QPushButton::clicked, this, [this] { _ouvrir_le_bulletin(); });
    bouton_documents = bouton(QStringLiteral("Délivrer…"), QString(), true);
    // Filled by _poser_les_documents at each draw; as the button's child, the menu is destroyed
    // with it.
    menu_documents = new QMenu(bouton_documents);
    bouton_documents->setMenu(menu_documents);
    bouton_documents->setHidden(true);
    bouton_encaisser = bouton(QStringLiteral("Encaisser"), QString(), true);
    connect(bouton_encaisser, &QPushButton::clicked, this, [this] { _encaisser(); });
    bouton_changer_d_ecole = bouton(QStringLiteral("Changer d'école"), QString(), true);
    bouton_changer_d_ecole->setHidden(true);
    connect(bouton_changer_d_ecole, &QPushButton::clicked, this, [this] {
        // The reason is worked out again at the click, since the button's enabled state dates from
        // the last time the rights were applied.
        if (_pourquoi_pas_de_changement_d_ecole().isEmpty()) Q_EMIT changer_d_ecole();
    });
    bouton_modifier = bouton(QStringLiteral("Modifier"), QStringLiteral("principal"), true);
    connect(bouton_modifier, &QPushButton::clicked, this, [this] { _modifier(); });
    // Enter must not open the modification, even though this button carries the principal look.
    bouton_modifier->setDefault(false);
    bouton_modifier->setAutoDefault(false);

    // Run once before any record is read: `fiche` is still empty, so no enrolment is found and «
    // Encaisser » stays hidden until a draw brings one.
    _appliquer_droits();
}

// Every outcome handled here leaves a record in `fiche`, sets `du_miroir` and a banner, then
// draws. It can be called again at will, as F5 does.
void FicheEleve::charger() {
    try {
        // A missing client takes the same path as a missing network; this text is not shown, since
        // the handler below displays DU_MIROIR.
        if (!client) throw HorsLigne(QStringLiteral("Aucun client de l'établissement."));
        auto [lue, origine_] = api::etablissement::fiche_eleve(*client, cache, identifiant);
        // An answer that is no object counts as an empty record, and the head is then drawn from
        // `ligne`.
        fiche = lue.is_object() ? std::move(lue) : Json::object();
        du_miroir = false;
        provenance = std::move(origine_);
        // Emitted for a record from the cache too, with en_ligne false.
        Q_EMIT reseau(provenance.en_ligne(), provenance.libelle());
        // A server answer says nothing in the banner, and takes away what an earlier load said.
        if (provenance.en_ligne())
            dire(_ecole_quittee().isEmpty() ? QString() : LU_D_UNE_ECOLE_QUITTEE, QStringLiteral("info"));
        else
            dire(DU_CACHE + provenance.libelle() + QLatin1Char('.'), QStringLiteral("alerte"));
    } catch (const ErreurApi& e) {
        // The server answered but refused, so its own sentence goes in the banner and no `reseau`
        // signal reports a lost line.
        fiche = depuis_le_miroir(miroir, ligne);
        // `provenance` keeps the value of an earlier load here, so this flag is what tells a
        // rebuilt record from a read one.
        du_miroir = true;
        dire(QString::fromUtf8(e.what()), QStringLiteral("erreur"));
    } catch (const HorsLigne&) {
        fiche = depuis_le_miroir(miroir, ligne);
        du_miroir = true;
        Q_EMIT reseau(false, QString());
        dire(DU_MIROIR, QStringLiteral("alerte"));
    }
    // Drawn after the handlers, so that a failed read still shows the mirror's record.
    _dessiner();
}

void FicheEleve::_dessiner() {
    // These are references into `fiche` or `ligne`, not copies: `fiche` must not be replaced while
    // the drawing runs.
    const Json& propre = objet_de(fiche, "eleve");
    const Json& eleve = propre.empty() ? ligne : propre;
    const Json& inscription = valeurs::champ(fiche, "inscription");

    // A record without a name leaves the one taken from the row.
    if (const QString n = _texte(valeurs::champ(eleve, "nom_complet")); !n.isEmpty()) nom->setText(n);

    if (const QString libelle = _texte(valeurs::champ(eleve, "statut_libelle")); !libelle.isEmpty()) {
        etat->setText(libelle);
        // A tone word missing from TONS falls back to "neutre".
        etat->ton = TONS().value(_texte(valeurs::champ(eleve, "ton")), QStringLiteral("neutre"));
        // `ton` is assigned as a plain field and the text may change the width, hence the explicit
        // requests for a new layout and a repaint.
        etat->updateGeometry();
        etat->setHidden(false);
        etat->update();
    }

    // Only the parts that exist are joined, so a pupil without a class reads number · birth date,
    // with no stray separator.
    QStringList morceaux;
    if (const QString m = _texte(valeurs::champ(eleve, "matricule")); !m.isEmpty()) morceaux << m;
    // The enrolment's class comes first; the pupil's own field serves when the enrolment names
    // none.
    QString classe = _texte(valeurs::champ(inscription, "classe_nom"));
    if (classe.isEmpty()) classe = _texte(valeurs::champ(eleve, "classe_nom"));
    if (!classe.isEmpty()) morceaux << classe;
    if (const QString naissance = _texte(valeurs::champ(eleve, "date_naissance")); !naissance.isEmpty()) {
        // Only "F" gives « née »; any other value, or none, gives « né ».
        const bool fille = valeurs::champ(eleve, "sexe") == "F";
        morceaux << (fille ? QStringLiteral("née le ") : QStringLiteral("né le ")) + tableau::date_lisible(naissance);
    }
    sous_nom->setText(morceaux.join(QStringLiteral(" · ")));

    // Also stores the class and guardian identifiers that the two link buttons use when clicked.
    _poser_les_liens(fiche, eleve, inscription);
    _poser_la_photo(_texte(valeurs::champ(eleve, "photo")), _texte(valeurs::champ(eleve, "nom_complet")));

    // Each tab empties its page before it draws it again, so that a reload never stacks a copy.
    _dessiner_le_profil(fiche, eleve, inscription);
    // A missing part becomes an empty object, so the tab is still drawn.
    const Json& scolarite = objet_de(fiche, "scolarite");
    _dessiner_la_scolarite(scolarite);
    // Passed as it is, null included: a record rebuilt from the mirror has no results, because
    // only the server computes them.
    _dessiner_les_notes(valeurs::champ(fiche, "resultats"));
    _dessiner_les_absences(objet_de(fiche, "absences"));

    // Comes after the record has changed, because the payment, document and school buttons depend
    // on its content as well as on the rights.
    _appliquer_droits();
    // Last, once the tabs have created their tables.
    _ajuster_les_tableaux();
}

// The search is recursive and so reaches the tables of all four tabs. The "etire" property gives
// the column index handed to the fitting; without it, toInt yields 0, the first column.
void FicheEleve::_ajuster_les_tableaux() {
    const QList<QTableWidget*> tableaux = findChildren<QTableWidget*>();
    for (QTableWidget* t : tableaux)
        if (t->columnCount() > 0) tableau::ajuster(t, t->property("etire").toInt());
}

void FicheEleve::showEvent(QShowEvent* evenement) {
    modale::Page::showEvent(evenement);
    // Widths computed before the window was shown rest on provisional sizes, so the tables are
    // fitted again here.
    _ajuster_les_tableaux();
}

void FicheEleve::resizeEvent(QResizeEvent* evenement) {
    modale::Page::resizeEvent(evenement);
    // The base class handles the event first, then the columns follow the new width.
    _ajuster_les_tableaux();
}

void FicheEleve::_vider(QWidget* page) {
    // Removes the content but keeps the page and its layout, ready for the next draw.
    if (page && page->layout()) widgets::vider_disposition(page->layout());
}

const Json& objet_de(const Json& source, std::string_view cle) {
    // One shared empty object lets the function return a reference in both cases. A found part
    // belongs to `source`, so the result must not outlive it: {"absences": null} gives this empty
    // object, {"absences": {…}} the part itself.
    static const Json rien = Json::object();
    const Json& v = valeurs::champ(source, cle);
    return v.is_object() ? v : rien;
}

}  // namespace fiche
