// The construction of the resource screen: the header's "Nouveau" button, the toolbar (the search
// box, the period chooser and the detail switch of the per-pupil view, the row buttons, the child
// lists, the catalogue's decisions, the documents, the import and the export), the overview and
// map switches, the map, the row of charts and the table, with every handler wired; then the
// columns of the table and the lookup of the screen's buttons and search box.
#include "ui/ressource/ressource.h"
#include "ui/ressource/ressource_interne.h"

#include "catalogue/menu.h"
#include "catalogue/regroupement.h"
#include "ui/kit/role.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ressource {

using interne::TOUTE_L_ANNEE;

namespace {

// The toolbar is the button's Qt parent and destroys it, so callers keep the pointer without
// owning it. Buttons appear in the order of these calls, and an empty role or tooltip leaves the
// default.
QPushButton* bouton_de_barre(widgets::BarreOutils* barre, const QString& nom, const QString& texte,
                             const QString& role = QString(), const QString& infobulle = QString()) {
    auto* b = new QPushButton(texte, barre);
    b->setObjectName(nom);
    if (!role.isEmpty()) role::poser(b, role);
    if (!infobulle.isEmpty()) b->setToolTip(infobulle);
    barre->addWidget(b);
    return b;
}

}  // namespace

// ---- Construction ----------------------------------------------------------------------------

EcranRessource::EcranRessource(const ressources::Ressource& ressource_, api::client::ClientApi* client,
                               const capacites::Capacites* capacites, cache::Cache* cache, QWidget* parent)
    : EcranMetier(ressource_.titre, client, capacites, cache, parent),
      ressource(ressource_),
      regroupable(regroupement::COLONNES().contains(ressource_.nom)),
      par_eleve(regroupable) {
    // The sort from the first key of the catalogue's order.
    {
        // Only the first key counts: "-date,nom" gives the key "date" with the flag true, and
        // "nom,date" gives "nom" with false. The leading minus is stripped from the key because it
        // marks the direction and is not part of the column's name.
        const QString premier = ressource.ordre.section(QLatin1Char(','), 0, 0);
        QString cle = premier;
        while (cle.startsWith(QLatin1Char('-'))) cle.remove(0, 1);
        tri = {cle.trimmed(), premier.startsWith(QLatin1Char('-'))};
    }
    // One timer serves the search box: being single-shot, it fires once per start, 200 ms later,
    // and the filter then reads the text present at that moment rather than the text that started
    // it.
    _minuteur_recherche = new QTimer(this);
    _minuteur_recherche->setSingleShot(true);
    _minuteur_recherche->setInterval(200);
    // Index from field key to type, filled once here so that later lookups need not walk the
    // catalogue's fields.
    for (const ressources::Champ& champ : ressource.champs) _types.insert(champ.cle, champ.type);

    bouton_nouveau = entete->action(QStringLiteral("Nouveau"), QStringLiteral("principal"), QStringLiteral("nouveau"));
    bouton_nouveau->setObjectName(QStringLiteral("bouton_nouveau"));
    // Keeps the initial tooltip apart from the live one, so its wording can still be read after
    // the live tooltip has been replaced.
    bouton_nouveau->setProperty("infobulle_nouveau", bouton_nouveau->toolTip());
    connect(bouton_nouveau, &QPushButton::clicked, this, [this] { nouveau(); });

    barre = new widgets::BarreOutils(contenu);
    barre->setSpacing(8);
    recherche = new QLineEdit(barre);
    recherche->setObjectName(QStringLiteral("recherche"));
    recherche->setPlaceholderText(QStringLiteral("Rechercher…"));
    recherche->setClearButtonEnabled(true);
    recherche->setMaximumWidth(320);
    recherche->setMinimumWidth(220);
    connect(_minuteur_recherche, &QTimer::timeout, this, [this] { _filtrer(recherche->text()); });
    connect(recherche, &QLineEdit::textChanged, this, &EcranRessource::_sur_recherche);
    barre->addWidget(recherche, 1);

    // regroupable holds for resources that have per-pupil columns, and such a screen opens in the
    // per-pupil view. The detail button starts unchecked, which agrees with par_eleve starting
    // true.
    if (regroupable) {
        if (ressource.nom == QLatin1String("notes")) {
            choix_periode = new QComboBox(barre);
            choix_periode->setObjectName(QStringLiteral("choix_periode"));
            choix_periode->setMinimumWidth(170);
            // The entry for the whole year carries an empty string as its data. It is added before
            // the signal is wired because Qt selects the first item put in an empty combo box and
            // emits currentIndexChanged, which would call _sur_periode in the middle of
            // construction.
            choix_periode->addItem(TOUTE_L_ANNEE, QString());
            connect(choix_periode, &QComboBox::currentIndexChanged, this, &EcranRessource::_sur_periode);
            barre->addWidget(choix_periode);
        }
        bouton_detail = bouton_de_barre(barre, QStringLiteral("bouton_detail"), QStringLiteral("Toutes les lignes"),
                                        QStringLiteral("discret"),
                                        QStringLiteral("Une ligne par élève, ou le détail ligne à ligne"));
        bouton_detail->setCheckable(true);
        connect(bouton_detail, &QPushButton::toggled, this, &EcranRessource::_basculer_le_detail);
    }
    // Splits the bar: what narrows or changes the view stays before the stretch, and what acts on
    // rows or documents comes after it.
    barre->addStretch();
    if (regroupable) {
        bouton_fiche_eleve = bouton_de_barre(barre, QStringLiteral("bouton_fiche_eleve"),
                                             QStringLiteral("Ouvrir la fiche de l'élève"), QStringLiteral("principal"));
        connect(bouton_fiche_eleve, &QPushButton::clicked, this, [this] { _ouvrir_la_fiche_de_l_eleve(); });
    }
    if (!ressource.fiche.isEmpty()) {
        bouton_fiche = bouton_de_barre(barre, QStringLiteral("bouton_fiche"), QStringLiteral("Ouvrir la fiche"),
                                       QStringLiteral("principal"));
        connect(bouton_fiche, &QPushButton::clicked, this, [this] { ouvrir_fiche(); });
    }
    bouton_modifier = bouton_de_barre(barre, QStringLiteral("bouton_modifier"), QStringLiteral("Modifier"));
    connect(bouton_modifier, &QPushButton::clicked, this, [this] { modifier(); });
    // A child name unknown to the catalogue is skipped without a button. The buttons start hidden,
    // and each handler copies nom because the loop variable is gone by the time of a click.
    for (const QString& nom : menu::enfants_de(ressource.nom)) {
        const ressources::Ressource* enfant = ressources::PAR_NOM().value(nom, nullptr);
        if (!enfant) continue;
        QPushButton* b =
            bouton_de_barre(barre, QStringLiteral("bouton_enfant_") + nom, enfant->titre + QStringLiteral(" ›"),
                            QString(), enfant->titre + QStringLiteral(" de la ligne choisie"));
        connect(b, &QPushButton::clicked, this, [this, nom] { ouvrir_les_enfants(nom); });
        b->hide();
        boutons_enfants.append({nom, b});
    }
    for (const ressources::Action& action : ressource.actions) {
        QPushButton* b = bouton_de_barre(barre, QStringLiteral("bouton_action"), action.libelle, action.role);
        // The handler and boutons_actions both keep this address, so ressource.actions must not be
        // modified or rebuilt while the screen lives: its elements could move and the buttons
        // would point at nothing.
        const ressources::Action* a = &action;
        connect(b, &QPushButton::clicked, this, [this, a] { decider(*a); });
        boutons_actions.append({a, b});
    }
    // Like the buttons for documents and import below, this one is made for some resources and not
    // others, so code that uses its pointer must test it first.
    if (ressource.nom == QLatin1String("bulletins")) {
        bouton_conseil = bouton_de_barre(
            barre, QStringLiteral("bouton_conseil"), QStringLiteral("Conseil de classe"), QString(),
            QStringLiteral("Toute une classe : appréciations et décisions du conseil, sur une seule page"));
        connect(bouton_conseil, &QPushButton::clicked, this, [this] { ouvrir_le_conseil(); });
    }
    bouton_supprimer = bouton_de_barre(barre, QStringLiteral("bouton_supprimer"), QStringLiteral("Supprimer"),
                                       QStringLiteral("danger"));
    connect(bouton_supprimer, &QPushButton::clicked, this, [this] { supprimer(); });
    if (!ressource.pdf.isEmpty()) {
        bouton_pdf = bouton_de_barre(barre, QStringLiteral("bouton_pdf"), QStringLiteral("PDF"), QString(),
                                     QStringLiteral("Voir, enregistrer ou imprimer le document"));
        connect(bouton_pdf, &QPushButton::clicked, this, [this] { ouvrir_pdf(); });
    }
    if (!ressource.pdf_groupe.isEmpty()) {
        bouton_pdf_groupe = bouton_de_barre(barre, QStringLiteral("bouton_pdf_groupe"),
                                            ressource.pdf_groupe_libelle.isEmpty() ? QStringLiteral("PDF du groupe")
                                                                                   : ressource.pdf_groupe_libelle);
        connect(bouton_pdf_groupe, &QPushButton::clicked, this, [this] { ouvrir_pdf_du_groupe(); });
    }
    if (ressource.import_csv) {
        bouton_importer = bouton_de_barre(
            barre, QStringLiteral("bouton_importer"), QStringLiteral("Importer…"), QStringLiteral("discret"),
            QStringLiteral("Une liste depuis Excel ou un CSV — le modèle du web, ou votre propre fichier"));
        connect(bouton_importer, &QPushButton::clicked, this, [this] { importer(); });
    }
    bouton_exporter = bouton_de_barre(barre, QStringLiteral("bouton_exporter"), QStringLiteral("Exporter…"),
                                      QStringLiteral("discret"),
                                      QStringLiteral("Le tableau tel qu'il est affiché, en CSV ou en PDF"));
    connect(bouton_exporter, &QPushButton::clicked, this, [this] { exporter(); });

    // Without charts in the catalogue, neither header button nor the row of cards is built; the
    // drawing code tests these pointers before it uses them.
    const bool graphiques = !ressource.graphiques().isEmpty();
    if (graphiques) {
        bouton_tout_voir = entete->action(QStringLiteral("Retirer les filtres"), QStringLiteral("discret"));
        bouton_tout_voir->setObjectName(QStringLiteral("bouton_tout_voir"));
        bouton_tout_voir->setToolTip(QStringLiteral("Le tableau entier, sans filtre de colonne"));
        connect(bouton_tout_voir, &QPushButton::clicked, this, [this] { retirer_les_filtres(); });
        // _dessiner_graphique shows this button again as soon as a column filter is set, and hides
        // it when the last one goes.
        bouton_tout_voir->hide();
        bouton_graphique = entete->action(QStringLiteral("Vue d'ensemble"), QStringLiteral("discret"));
        bouton_graphique->setObjectName(QStringLiteral("bouton_graphique"));
        bouton_graphique->setCheckable(true);
        bouton_graphique->setToolTip(
            QStringLiteral("Les graphiques au-dessus du tableau ; un clic sur une barre filtre le tableau"));
        // The opening state is set before toggled is wired, so it does not pass through
        // _montrer_graphique, which records a change as the person's choice. The row of charts
        // takes its visibility from this button when it is built further down.
        bouton_graphique->setChecked(_vue_d_ensemble_ouverte(ressource));
        connect(bouton_graphique, &QPushButton::toggled, this, &EcranRessource::_montrer_graphique);
    }
    if (ressource.carte) {
        bouton_carte =
            bouton_de_barre(barre, QStringLiteral("bouton_carte"), QStringLiteral("Carte"), QStringLiteral("discret"));
        bouton_carte->setCheckable(true);
        // Checked before the signal is wired, so _montrer_carte is not called while the map does
        // not exist yet.
        bouton_carte->setChecked(true);
        connect(bouton_carte, &QPushButton::toggled, this, &EcranRessource::_montrer_carte);
    }
    corps->addWidget(barre);

    if (ressource.carte) {
        carte_positions = new CarteGeo(std::nullopt, false, true, contenu);
        carte_positions->setObjectName(QStringLiteral("CarteGeo"));
        carte_positions->setFixedHeight(HAUTEUR_CARTE);
        // A click on a point goes through the same selectionner as a decision that puts its row
        // back in selection, so map and table share one current row.
        connect(carte_positions, &CarteGeo::point_clique, this, &EcranRessource::selectionner);
        corps->addWidget(carte_positions);
    }
    if (graphiques) {
        carte_graphique = new Rangee(contenu);
        // This is the layout that _dessiner_graphique empties and fills again; the row widget
        // itself stays, so its place on the page does not move.
        _rangee_graphiques = carte_graphique->disposition;
        carte_graphique->setVisible(bouton_graphique->isChecked());
        // The map is already on the page, so the charts are inserted at its index: the order from
        // the top is toolbar, charts, map, table.
        if (carte_positions)
            corps->insertWidget(corps->indexOf(carte_positions), carte_graphique);
        else
            corps->addWidget(carte_graphique);
    }

    tableau = new tableau::Vue(contenu);
    table = tableau;
    tableau->setObjectName(QStringLiteral("TableRessource"));
    QStringList titres;
    // The titles follow colonnes(), hence the view the screen opens in: a per-pupil screen starts
    // with the grouped columns and not the catalogue's.
    for (const auto& [cle, titre] : colonnes()) titres << titre;
    tableau::habiller(tableau, titres, _colonne_etiree());
    // The signal belongs to the selection model in place at this moment. Qt gives a view a new one
    // when its model is set, so this must stay after habiller, and would have to be wired again if
    // the model were replaced.
    connect(tableau->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { _sur_selection(); });
    connect(tableau, &QTableView::doubleClicked, this, [this] { _double_clic(); });
    // The keyboard and context-menu gestures reuse the mouse's handlers, so a change to
    // _double_clic applies to both ways of opening a row.
    widgets::clavier_du_tableau(
        tableau, [this] { _double_clic(); }, [this](const QPoint& p) { _sur_clic_droit(p); });
    tableau->horizontalHeader()->setSectionsClickable(true);
    // A click on a header opens the column's filter instead of sorting directly; the arrow is a
    // display of tri, which _marquer_le_tri sets from the key worked out at the start.
    connect(tableau->horizontalHeader(), &QHeaderView::sectionClicked, this, &EcranRessource::_ouvrir_filtre);
    tableau->horizontalHeader()->setSortIndicatorShown(true);
    _marquer_le_tri();
    // Several rows can be chosen at once, which is what lets a decision loop over courants.
    tableau->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The table alone has a stretch factor among the widgets placed here, so it takes the height
    // the others leave.
    corps->addWidget(tableau, 1);
    poser_tableau_principal(tableau);
    // What is searched comes next: Tab goes from the search box to the table, before the buttons.
    QWidget::setTabOrder(recherche, tableau);
    // The height announced is that of a chart at its maximum plus its card's title. It must follow
    // the limit _dessiner_graphique puts on the canvas, or the folding would reckon with a wrong
    // height.
    if (carte_graphique)
        poser_vue_d_ensemble(carte_graphique, bouton_graphique, vue_d_ensemble_choisie(ressource.nom),
                             ressource.graphiques_ouverts(), HAUTEUR_ENSEMBLE + HAUTEUR_TITRE_DE_CARTE);
    // The map folds after the charts: its button is not kept between openings.
    if (carte_positions) poser_vue_d_ensemble(carte_positions, bouton_carte, std::nullopt, true, HAUTEUR_CARTE);

    // Kept last because the buttons, the map and the table must all exist before rights are
    // applied to the screen.
    _appliquer_droits();
}

// Returns a reference, so the result must not be kept across a change of view: after par_eleve
// flips, the table needs the other set. A resource without grouped columns falls back on the
// catalogue's.
const ressources::Paires& EcranRessource::colonnes() const {
    if (par_eleve) {
        const auto& table_ = regroupement::COLONNES();
        const auto it = table_.constFind(ressource.nom);
        if (it != table_.cend()) return it.value();
    }
    return ressource.colonnes;
}

// Translates the page's generic commands into this screen's buttons. The result may be null, for a
// button this resource does not have or for principal, so callers must test it.
QAbstractButton* EcranRessource::bouton(page::Bouton quoi) const {
    switch (quoi) {
    case page::Bouton::nouveau: return bouton_nouveau;
    case page::Bouton::modifier: return bouton_modifier;
    case page::Bouton::supprimer: return bouton_supprimer;
    // Two buttons can answer "open" and two can answer "print"; the order in the list gives the
    // preference, the row's own sheet before the pupil's and the single document before the
    // group's.
    case page::Bouton::ouvrir: return page::premier_en_vue({bouton_fiche, bouton_fiche_eleve}, this);
    case page::Bouton::imprimer: return page::premier_en_vue({bouton_pdf, bouton_pdf_groupe}, this);
    case page::Bouton::exporter: return bouton_exporter;
    case page::Bouton::importer: return bouton_importer;
    case page::Bouton::graphique: return bouton_graphique;
    case page::Bouton::principal: return nullptr;
    }
    // The switch has no default, so a compiler can point out an enumerator added later and
    // forgotten here; this line covers a value outside the enumeration.
    return nullptr;
}

QLineEdit* EcranRessource::champ_de_recherche() const { return recherche; }

}  // namespace ressource
