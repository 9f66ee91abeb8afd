/*
 * Shows one catalogue resource as a searchable, filterable table read from the local mirror, and
 * turns the user's gestures into writes. A load enters through peupler, which fills `toutes`;
 * _filtrer derives `lignes` from it by search words and column filters, sorts it, then redraws
 * table, map, charts and summary line. Table row r stands for lignes[r], so a change of `lignes`
 * needs a redraw. Rights, frozen year and selection meet in _appliquer_droits, which sets the
 * buttons. A form's body or a deletion goes through api::envoi::poser first; the mirror follows,
 * then the screen reloads and selects again, whether the write was sent or queued.
 */
#include "ui/ressource.h"
#include "ui/creneau.h"

#include "ui/saisie_ecriture.h"

#include "annees.h"
#include "api/client.h"
#include "capacites.h"
#include "config.h"
#include "menu.h"
#include "miroir.h"
#include "regroupement.h"
#include "texte.h"
#include "api/envoi.h"
#include "recus.h"
#include "ui/conseil.h"
#include "ui/filtre.h"
#include "ui/formulaire.h"
#include "ui/occupation.h"
#include "ui/tableau.h"
#include "ui/vignettes.h"
#include "ui/widgets.h"
#include "valeurs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringMatcher>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <memory>
#include <set>

namespace ressource {

namespace {

const Json NUL = Json();

// "Toute l'année": the first item of the period chooser, whose data is the empty text.
const QString TOUTE_L_ANNEE = QStringLiteral("Toute l'année");

// The object name given here is what EcranRessource::bouton matches on, so renaming one breaks the
// lookup. Role and tooltip stay unset when empty instead of being set to an empty text.
QPushButton* bouton_de_barre(widgets::BarreOutils* barre, const QString& nom, const QString& texte,
                             const QString& role = QString(), const QString& infobulle = QString()) {
    auto* b = new QPushButton(texte, barre);
    b->setObjectName(nom);
    if (!role.isEmpty()) b->setProperty("role", role);
    if (!infobulle.isEmpty()) b->setToolTip(infobulle);
    barre->addWidget(b);
    return b;
}

// The rights of the screen as the catalogue's tests take them.
ressources::Droits droits_du_catalogue(const std::optional<QSet<QString>>& droits) {
    // Unknown rights stay "no value", which differs from a known but empty set: that one becomes
    // an empty list. The list is sorted because a QSet has no fixed order, so equal rights give
    // equal lists.
    if (!droits) return std::nullopt;
    QStringList liste(droits->cbegin(), droits->cend());
    liste.sort();
    return liste;
}

// The search text of one value: empty for none, an empty text, zero, false or an empty list.
void ajouter_au_texte(QString& texte, const Json& valeur) {
    // The blank goes in before the value is tested, so "a", null, "b" gives "a", two blanks, "b".
    // Without a separator the cells "12" and "34" would be found by a search for "1234".
    if (!texte.isEmpty()) texte.append(QLatin1Char(' '));
    if (valeurs::vide(valeur)) return;
    if (valeur.is_string()) {
        texte.append(QString::fromUtf8(valeur.get_ref<const std::string&>()));
        return;
    }
    texte.append(valeurs::texte(valeur));
}

// A text that reads whole as a number in machine notation (ASCII digits, a point, an exponent,
// blanks around): "nan" and "inf" stay texts, a decimal comma too.
std::optional<double> nombre_machine(const std::string& t) {
    static const QRegularExpression motif(
        QStringLiteral("\\A\\s*[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?\\s*\\z"));
    const QString q = QString::fromUtf8(t);
    if (!motif.match(q).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = q.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

}  // namespace

// ---- Small functions of the component --------------------------------------------------------

bool CleDeTri::operator<(const CleDeTri& autre) const {
    // Group 0 holds numbers and sorts before group 1, the texts, so 250 comes before "abc" in
    // ascending order. Within a group only the matching member counts: `nombre` for numbers,
    // `texte` for the others.
    if (groupe != autre.groupe) return groupe < autre.groupe;
    if (groupe == 0) return nombre < autre.nombre;
    return valeurs::comparer(texte, autre.texte) < 0;
}

// Texts are equal here only when identical, whereas the order above goes through
// valeurs::comparer.
bool CleDeTri::operator==(const CleDeTri& autre) const {
    return groupe == autre.groupe && (groupe == 0 ? nombre == autre.nombre : texte == autre.texte);
}

// Null and the empty text share the default key. A text that reads as a number is sorted as one,
// so "9" comes before "10"; compared as texts they would fall the other way. Booleans become the
// texts "0" and "1", hence false before true, and anything else is flattened by texte::plat.
CleDeTri _cle_de_tri(const Json& valeur) {
    if (valeur.is_null() || (valeur.is_string() && valeur.get_ref<const std::string&>().empty())) return {};
    if (valeur.is_boolean()) return {1, 0.0, valeur.get<bool>() ? QStringLiteral("1") : QStringLiteral("0")};
    if (valeur.is_number()) return {0, valeur.get<double>(), QString()};
    if (valeur.is_string())
        if (const auto n = nombre_machine(valeur.get_ref<const std::string&>())) return {0, *n, QString()};
    return {1, 0.0, texte::plat(valeur)};
}

// Null gives an empty text and a boolean gives "oui" or "non". Callers test the result with
// isEmpty, so a missing value and an empty one are treated alike.
QString _texte(const Json& valeur) {
    if (valeur.is_null()) return QString();
    if (valeur.is_boolean()) return valeur.get<bool>() ? QStringLiteral("oui") : QStringLiteral("non");
    if (valeur.is_string()) return QString::fromUtf8(valeur.get_ref<const std::string&>());
    return valeurs::texte(valeur);
}

namespace {
// A static inside a function is built at its first use, so it does not depend on the order in
// which files set up their globals. It holds an empty text until poser_le_dossier_de_configuration
// is called.
QString& dossier_de_configuration() {
    static QString dossier;
    return dossier;
}
}  // namespace

void poser_le_dossier_de_configuration(const QString& dossier) { dossier_de_configuration() = dossier; }

// A remembered choice wins over the catalogue's default, even when it is "closed". A missing or
// null entry, a `graphiques` that is not an object, or a configuration that cannot be read all
// fall back to graphiques_ouverts().
bool _vue_d_ensemble_ouverte(const ressources::Ressource& r) {
    const QString dossier = dossier_de_configuration();
    try {
        const config::Configuration c = config::charger(dossier);
        if (c.graphiques.is_object()) {
            const auto it = c.graphiques.find(r.nom.toStdString());
            if (it != c.graphiques.end() && !it->is_null()) return !valeurs::vide(*it);
        }
    } catch (...) {
    }
    return r.graphiques_ouverts();
}

// Reads the whole configuration, changes one key and writes it all back, so the other settings and
// the choices of the other resources survive.
void _garder_la_vue_d_ensemble(const QString& nom, bool ouverte) {
    const QString dossier = dossier_de_configuration();
    try {
        config::Configuration c = config::charger(dossier);
        Json graphiques = c.graphiques.is_object() ? c.graphiques : Json::object();
        const auto it = graphiques.find(nom.toStdString());
        // A choice already stored with the same value ends here and spares a file write. An entry
        // of another type, such as 1, is replaced by a real boolean.
        if (it != graphiques.end() && it->is_boolean() && it->get<bool>() == ouverte) return;
        graphiques[nom.toStdString()] = ouverte;
        c.graphiques = graphiques;
        config::enregistrer(c, dossier);
    } catch (...) {
        // The choice is simply not remembered.
    }
}

// ---- Construction ----------------------------------------------------------------------------

EcranRessource::EcranRessource(const ressources::Ressource& ressource_, api::client::ClientApi* client,
                               const capacites::Capacites* capacites, cache::Cache* cache, QWidget* parent)
    : EcranMetier(ressource_.titre, client, capacites, cache, parent),
      ressource(ressource_),
      regroupable(regroupement::COLONNES().contains(ressource_.nom)),
      par_eleve(regroupable) {
    // The sort from the first key of the catalogue's order.
    {
        // An order of "-date,nom" keeps "-date" as its first key and gives tri = {"date", true},
        // the second member meaning descending. An empty order gives an empty key, with which
        // _trier leaves the rows as they were read.
        const QString premier = ressource.ordre.section(QLatin1Char(','), 0, 0);
        QString cle = premier;
        while (cle.startsWith(QLatin1Char('-'))) cle.remove(0, 1);
        tri = {cle.trimmed(), premier.startsWith(QLatin1Char('-'))};
    }
    // Being single-shot, the timer is pushed back by each start: typing five letters quickly
    // filters once, 200 ms after the last. Its handler reads the field when it fires, not the text
    // of the keystroke that started it.
    _minuteur_recherche = new QTimer(this);
    _minuteur_recherche->setSingleShot(true);
    _minuteur_recherche->setInterval(200);
    // Cells, filters and thumbnail columns look up a field's type by key here. A column that is
    // not a field of the resource gets an empty type.
    for (const ressources::Champ& champ : ressource.champs) _types.insert(champ.cle, champ.type);

    bouton_nouveau = entete->action(QStringLiteral("Nouveau"), QStringLiteral("principal"), QStringLiteral("nouveau"));
    bouton_nouveau->setObjectName(QStringLiteral("bouton_nouveau"));
    // The ordinary tooltip is put aside because _appliquer_droits overwrites it with the reason
    // while the year is frozen, and has to put it back afterwards.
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

    if (regroupable) {
        if (ressource.nom == QLatin1String("notes")) {
            choix_periode = new QComboBox(barre);
            choix_periode->setObjectName(QStringLiteral("choix_periode"));
            choix_periode->setMinimumWidth(170);
            choix_periode->addItem(TOUTE_L_ANNEE, QString());
            // Connected after the first item is added: that addition moves the current index from
            // -1 to 0 and would already call _sur_periode, in the middle of construction.
            connect(choix_periode, &QComboBox::currentIndexChanged, this, &EcranRessource::_sur_periode);
            barre->addWidget(choix_periode);
        }
        bouton_detail = bouton_de_barre(barre, QStringLiteral("bouton_detail"), QStringLiteral("Toutes les lignes"),
                                        QStringLiteral("discret"),
                                        QStringLiteral("Une ligne par élève, ou le détail ligne à ligne"));
        bouton_detail->setCheckable(true);
        connect(bouton_detail, &QPushButton::toggled, this, &EcranRessource::_basculer_le_detail);
    }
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
    // One button for each child resource of the menu; a name the catalogue does not know is
    // skipped. The buttons start hidden and appear only once _appliquer_droits has found the child
    // readable.
    for (const QString& nom : menu::enfants_de(ressource.nom)) {
        const ressources::Ressource* enfant = ressources::PAR_NOM().value(nom, nullptr);
        if (!enfant) continue;
        QPushButton* b = bouton_de_barre(barre, QStringLiteral("bouton_enfant_") + nom,
                                         enfant->titre + QStringLiteral(" ›"), QString(),
                                         enfant->titre + QStringLiteral(" de la ligne choisie"));
        connect(b, &QPushButton::clicked, this, [this, nom] { ouvrir_les_enfants(nom); });
        b->hide();
        boutons_enfants.append({nom, b});
    }
    for (const ressources::Action& action : ressource.actions) {
        QPushButton* b = bouton_de_barre(barre, QStringLiteral("bouton_action"), action.libelle, action.role);
        // Both the click handler and boutons_actions keep the address of an element of
        // ressource.actions. That list must therefore not be changed or reallocated as long as the
        // screen lives.
        const ressources::Action* a = &action;
        connect(b, &QPushButton::clicked, this, [this, a] { decider(*a); });
        boutons_actions.append({a, b});
    }
    if (ressource.nom == QLatin1String("bulletins")) {
        bouton_conseil = bouton_de_barre(
            barre, QStringLiteral("bouton_conseil"), QStringLiteral("Conseil de classe"), QString(),
            QStringLiteral("Toute une classe : appréciations et décisions du conseil, sur une seule page"));
        connect(bouton_conseil, &QPushButton::clicked, this, [this] { ouvrir_le_conseil(); });
    }
    bouton_supprimer =
        bouton_de_barre(barre, QStringLiteral("bouton_supprimer"), QStringLiteral("Supprimer"), QStringLiteral("danger"));
    connect(bouton_supprimer, &QPushButton::clicked, this, [this] { supprimer(); });
    if (!ressource.pdf.isEmpty()) {
        bouton_pdf = bouton_de_barre(barre, QStringLiteral("bouton_pdf"), QStringLiteral("PDF"), QString(),
                                     QStringLiteral("Voir, enregistrer ou imprimer le document"));
        connect(bouton_pdf, &QPushButton::clicked, this, [this] { ouvrir_pdf(); });
    }
    if (!ressource.pdf_groupe.isEmpty()) {
        bouton_pdf_groupe = bouton_de_barre(
            barre, QStringLiteral("bouton_pdf_groupe"),
            ressource.pdf_groupe_libelle.isEmpty() ? QStringLiteral("PDF du groupe") : ressource.pdf_groupe_libelle);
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

    // The chart button, the button that removes filters and the chart row exist only when the
    // resource has charts. For the others these pointers are tested before use.
    const bool graphiques = !ressource.graphiques().isEmpty();
    if (graphiques) {
        bouton_tout_voir = entete->action(QStringLiteral("Retirer les filtres"), QStringLiteral("discret"));
        bouton_tout_voir->setObjectName(QStringLiteral("bouton_tout_voir"));
        bouton_tout_voir->setToolTip(QStringLiteral("Le tableau entier, sans filtre de colonne"));
        connect(bouton_tout_voir, &QPushButton::clicked, this, [this] { retirer_les_filtres(); });
        bouton_tout_voir->hide();
        bouton_graphique = entete->action(QStringLiteral("Vue d'ensemble"), QStringLiteral("discret"));
        bouton_graphique->setObjectName(QStringLiteral("bouton_graphique"));
        bouton_graphique->setCheckable(true);
        bouton_graphique->setToolTip(
            QStringLiteral("Les graphiques au-dessus du tableau ; un clic sur une barre filtre le tableau"));
        bouton_graphique->setChecked(_vue_d_ensemble_ouverte(ressource));
        // Connected after setChecked, so that restoring the remembered state does not pass for a
        // click of the user and call _montrer_graphique before the chart row exists.
        connect(bouton_graphique, &QPushButton::toggled, this, &EcranRessource::_montrer_graphique);
    }
    if (ressource.carte) {
        bouton_carte = bouton_de_barre(barre, QStringLiteral("bouton_carte"), QStringLiteral("Carte"),
                                       QStringLiteral("discret"));
        bouton_carte->setCheckable(true);
        bouton_carte->setChecked(true);
        // Connected after setChecked as well: carte_positions is only created further down.
        connect(bouton_carte, &QPushButton::toggled, this, &EcranRessource::_montrer_carte);
    }
    corps->addWidget(barre);

    if (ressource.carte) {
        carte_positions = new CarteGeo(std::nullopt, false, true, contenu);
        carte_positions->setObjectName(QStringLiteral("CarteGeo"));
        carte_positions->setFixedHeight(360);
        connect(carte_positions, &CarteGeo::point_clique, this, &EcranRessource::_selectionner);
        corps->addWidget(carte_positions);
    }
    if (graphiques) {
        carte_graphique = new Rangee(contenu);
        _rangee_graphiques = carte_graphique->disposition;
        // The visibility is read from the button, since its signal was not yet connected when the
        // remembered state was set.
        carte_graphique->setVisible(bouton_graphique->isChecked());
        // The map is already in the layout at this point, so the charts are inserted at its index
        // to stand above it. Without a map they are simply appended, and the table follows in both
        // cases.
        if (carte_positions)
            corps->insertWidget(corps->indexOf(carte_positions), carte_graphique);
        else
            corps->addWidget(carte_graphique);
    }

    tableau = new QTableWidget(contenu);
    table = tableau;
    tableau->setObjectName(QStringLiteral("TableRessource"));
    QStringList titres;
    for (const auto& [cle, titre] : colonnes()) titres << titre;
    tableau::habiller(tableau, titres, _colonne_etiree());
    connect(tableau, &QTableWidget::itemSelectionChanged, this, [this] { _sur_selection(); });
    connect(tableau, &QTableWidget::doubleClicked, this, [this] { _double_clic(); });
    widgets::clavier_du_tableau(
        tableau, [this] { _double_clic(); }, [this](const QPoint& p) { _sur_clic_droit(p); });
    // A click on a header opens the filter of that column. The table must not sort its own items:
    // selection, thumbnails and _selectionner find a record by its row number in `lignes`, which
    // _trier puts in order beforehand.
    tableau->horizontalHeader()->setSectionsClickable(true);
    connect(tableau->horizontalHeader(), &QHeaderView::sectionClicked, this, &EcranRessource::_ouvrir_filtre);
    tableau->horizontalHeader()->setSortIndicatorShown(true);
    tableau->setSelectionMode(QAbstractItemView::ExtendedSelection);
    corps->addWidget(tableau, 1);

    // Comes last because it uses bouton_nouveau, bouton_modifier and bouton_supprimer without
    // testing them, and goes through the lists of child and action buttons.
    _appliquer_droits();
}

// The columns depend on the mode: one row per pupil uses the table of regroupement, the detail
// uses the catalogue. Titles, cells, search texts and column indexes all come from here, so a
// change of `par_eleve` calls for a new load and new headers.
const ressources::Paires& EcranRessource::colonnes() const {
    if (par_eleve) {
        const auto& table_ = regroupement::COLONNES();
        const auto it = table_.constFind(ressource.nom);
        if (it != table_.cend()) return it.value();
    }
    return ressource.colonnes;
}

// Buttons the resource has no use for are null and are passed over. Child and action buttons are
// not in this list, so asking for one gives null, like an unknown name.
QAbstractButton* EcranRessource::bouton(const QString& nom) const {
    for (QPushButton* b : {bouton_nouveau, bouton_modifier, bouton_supprimer, bouton_fiche, bouton_fiche_eleve,
                           bouton_pdf, bouton_pdf_groupe, bouton_exporter, bouton_importer, bouton_graphique,
                           bouton_detail, bouton_conseil, bouton_carte, bouton_tout_voir})
        if (b && b->objectName() == nom) return b;
    return nullptr;
}

QLineEdit* EcranRessource::champ_de_recherche() const { return recherche; }

// ---- Reading the mirror ----------------------------------------------------------------------

std::optional<QStringList> EcranRessource::_annees() const {
    // No value means no restriction by year. A page opened under a parent row is already narrowed
    // by that parent and takes this way out, as does a screen without a client. Readers of the
    // mirror turn it into an empty list.
    if (filtre_parent.is_object() && !filtre_parent.empty()) return std::nullopt;
    if (!client) return std::nullopt;
    return annees::ids(*client);
}

// A resource that is not kept by school is read with an empty school, whatever school the request
// names.
QString EcranRessource::ecole_lue(const QString& ecole) const { return ressource.par_ecole ? ecole : QString(); }

std::vector<Json> EcranRessource::lister(const QString& nom, const QString& ecole, const Json& filtre,
                                         const QString& ordre, std::optional<long long> limite) {
    // Each reading made here is counted in `lectures` and carries the current year list, including
    // the readings of pupils, periods and evaluations that serve another resource.
    ++lectures.lister;
    return miroir->lister(nom, ecole, filtre, ordre, limite, _annees().value_or(QStringList()));
}

// The request is kept because _toutes and _autres_lignes read later, on demand, and must use the
// same school as this load.
void EcranRessource::peupler(const ecran::Demande& demande) {
    demande_chargee_ = demande;
    // Both sets of search texts belong to the rows of the previous load; left marked as ready,
    // they could be matched against new rows whenever the number of rows is the same.
    textes_toutes_prets_ = textes_completes_prets_ = false;
    if (!miroir) {
        toutes.clear();
        lignes.clear();
        tableau->setRowCount(0);
        preciser(SANS_MIROIR);
        return;
    }
    // The rows per pupil are computed from full readings, so there is no total to count and
    // _tronque answers false in this mode.
    if (par_eleve) {
        toutes = _par_eleve(demande);
        _filtrer(recherche->text());
        _appliquer_droits();
        return;
    }
    const Json filtre = _filtre_du_parent();
    const QString ecole = ecole_lue(demande.ecole);
    ++lectures.compter;
    // Counted with the same school, filter and years as the reading below, which stops at
    // MAX_LIGNES. The gap between the two numbers is how _tronque knows that rows were left out.
    _total = miroir->compter(ressource.nom, ecole, filtre, _annees().value_or(QStringList()));
    // The complete list is dropped and not read again here: a search that needs it will have
    // _toutes read it.
    _toutes_completes.reset();
    toutes = _avec_les_libelles(lister(ressource.nom, ecole, filtre, ressource.ordre, miroir::MAX_LIGNES));
    if (carte_positions) carte_positions->toile->dossier = miroir->dossier();
    _autres.clear();
    _filtrer(recherche->text());
    _appliquer_droits();
}

// Only the marks or absences take the parent's filter; the pupils and evaluations they are joined
// to are read without it. No limit is given, since an average or a sum over a cut list would be
// wrong.
std::vector<Json> EcranRessource::_par_eleve(const ecran::Demande& demande) {
    const QString ecole = ecole_lue(demande.ecole);
    const Json filtre = _filtre_du_parent();
    const std::vector<Json> eleves = lister(QStringLiteral("eleves"), ecole, Json(), QString(), std::nullopt);
    if (ressource.nom == QLatin1String("notes")) {
        // Must run before the figures are computed: it clears `periode_du_releve` when the chosen
        // period is gone, and that member is passed to releve_par_eleve just below.
        _remplir_les_periodes(ecole);
        const std::vector<Json> notes = lister(QStringLiteral("notes"), ecole, filtre, QString(), std::nullopt);
        const std::vector<Json> evaluations =
            lister(QStringLiteral("evaluations"), ecole, Json(), QString(), std::nullopt);
        return regroupement::releve_par_eleve(notes, evaluations, eleves, periode_du_releve);
    }
    return regroupement::absences_par_eleve(lister(ressource.nom, ecole, filtre, QString(), std::nullopt), eleves);
}

void EcranRessource::_remplir_les_periodes(const QString& ecole) {
    if (!choix_periode || !miroir) return;
    const std::vector<Json> periodes =
        lister(QStringLiteral("periodes"), ecole, Json(), QStringLiteral("ordre"), std::nullopt);
    std::vector<std::pair<QString, QString>> voulus;
    // Strips the blanks and dots left at either end when one half of the label is missing: a name
    // "T1" without a year first gives "T1 · ", then "T1".
    static const QRegularExpression bords(QStringLiteral("\\A[\\s·]+|[\\s·]+\\z"));
    for (const Json& p : periodes) {
        QString libelle = valeurs::texte_de(p, "nom") + QStringLiteral(" · ") + valeurs::texte_de(p, "annee_libelle");
        libelle.remove(bords);
        voulus.emplace_back(valeurs::texte_de(p, "id"), libelle);
    }
    std::vector<std::pair<QString, QString>> presents;
    // Starts at 1 because item 0 is the whole year, which is not a period read from the mirror.
    for (int i = 1; i < choix_periode->count(); ++i)
        presents.emplace_back(choix_periode->itemData(i).toString(), choix_periode->itemText(i));
    // The same identifiers and labels in the same order leave the chooser untouched, so an
    // ordinary reload does not rebuild it or disturb the choice.
    if (voulus == presents) return;
    // Clearing and refilling moves the current index several times; unblocked, each move would
    // call _sur_periode during a load. The earlier state is put back at the end, so a caller that
    // had blocked the signals keeps them blocked.
    const bool bloque = choix_periode->blockSignals(true);
    choix_periode->clear();
    choix_periode->addItem(TOUTE_L_ANNEE, QString());
    for (const auto& [id, libelle] : voulus) choix_periode->addItem(libelle, id);
    // Index 0 is the whole year and -1 means not found, so only a positive index restores the
    // choice. Otherwise the chooser returns to the whole year and the member is cleared with it,
    // to keep the figures and the displayed choice in agreement.
    const int rang = periode_du_releve.isEmpty() ? -1 : choix_periode->findData(periode_du_releve);
    if (rang > 0) {
        choix_periode->setCurrentIndex(rang);
    } else {
        choix_periode->setCurrentIndex(0);
        periode_du_releve.clear();
    }
    choix_periode->blockSignals(bloque);
}

std::vector<Json> EcranRessource::_avec_les_libelles(std::vector<Json> lignes_) {
    // The catalogue's own completion comes first; the loop below then fills only the labels that
    // are still missing, and never replaces one that is there.
    lignes_ = ressources::completer(ressource.nom, std::move(lignes_), miroir);
    // The stems to complete: columns "<stem>_nom" whose stem is a reference field by `id`.
    struct Tige {
        std::string tige;
        std::string cle;
        QString ref;
        std::string ref_libelle;
    };
    std::vector<Tige> tiges;
    for (const auto& [cle, titre] : colonnes()) {
        if (!cle.endsWith(QLatin1String("_nom"))) continue;
        // "_nom" is four characters long: the column "classe_nom" gives the stem "classe", which
        // must be a field of type "ref" pointing to an `id`. Other columns ending in "_nom" are
        // left alone.
        const QString tige = cle.left(cle.size() - 4);
        const ressources::Champ* champ = ressource.champ(tige);
        if (!champ || champ->type != QLatin1String("ref") || champ->ref_cle != QLatin1String("id")) continue;
        tiges.push_back({tige.toStdString(), cle.toStdString(), champ->ref, champ->ref_libelle.toStdString()});
    }
    if (tiges.empty() || !miroir) return lignes_;
    // Labels already looked up in this call, by resource and identifier: 300 rows that point to
    // the same class cost one reading of the mirror.
    std::map<std::pair<QString, QString>, QString> lus;
    for (Json& ligne : lignes_) {
        if (!ligne.is_object()) continue;
        for (const Tige& t : tiges) {
            const Json& deja = valeurs::champ(ligne, t.cle);
            if (!deja.is_null() && !valeurs::texte_de(ligne, t.cle).isEmpty()) continue;
            const QString identifiant = valeurs::texte_de(ligne, t.tige);
            if (identifiant.isEmpty()) continue;
            const std::pair<QString, QString> cle{t.ref, identifiant};
            auto it = lus.find(cle);
            if (it == lus.end()) {
                ++lectures.lire;
                const std::optional<Json> lue = miroir->lire(t.ref, identifiant);
                QString libelle = lue ? _texte(valeurs::champ(*lue, t.ref_libelle)) : QString();
                // A target that is absent from the mirror or has no label shows the start of its
                // identifier instead of an empty cell. This stand-by label is remembered too, so
                // the failed reading is not repeated for each row.
                if (libelle.isEmpty()) libelle = valeurs::debut(identifiant, 8);
                it = lus.emplace(cle, libelle).first;
            }
            // The row is the caller's copy: it gains the label, its reference stays as it is.
            ligne[t.cle] = it->second.toStdString();
        }
    }
    return lignes_;
}

// Reads the whole list of another resource on the first request and keeps it by name in `_autres`,
// which peupler empties. Without a mirror the empty answer is not kept, so a later call tries
// again.
std::vector<Json> EcranRessource::_autres_lignes(const QString& nom) {
    const auto it = _autres.find(nom);
    if (it != _autres.end()) return it->second;
    if (!miroir) return {};
    std::vector<Json> lues;
    // A reading that fails counts as no row, until the next load.
    try {
        lues = lister(nom, ecole_lue(demande_chargee_.ecole), Json(), QString(), std::nullopt);
    } catch (const std::exception&) {
        lues.clear();
    }
    return _autres.emplace(nom, std::move(lues)).first->second;
}

// The list without the MAX_LIGNES limit, read only when needed and kept until peupler resets it.
// The reference returned lasts no longer than that. Without a mirror it is `toutes` itself, and
// textes_de tells the two apart by address.
const std::vector<Json>& EcranRessource::_toutes() {
    if (!_toutes_completes) {
        if (!miroir) return toutes;
        const Json filtre = _filtre_du_parent();
        _toutes_completes = _avec_les_libelles(
            lister(ressource.nom, ecole_lue(demande_chargee_.ecole), filtre, ressource.ordre, std::nullopt));
        // The search texts of the complete list were built from an earlier reading and have to be
        // rebuilt for this one.
        textes_completes_prets_ = false;
    }
    return *_toutes_completes;
}

// With 2500 rows counted and 2000 loaded this is true, and a search then turns to the complete
// list. Rows per pupil are excluded because `_total` is not computed for them.
bool EcranRessource::_tronque() const {
    return !par_eleve && _total > static_cast<long long>(toutes.size());
}

// ---- Search and filter -----------------------------------------------------------------------

const std::vector<QString>& EcranRessource::textes_de(const std::vector<Json>& source) {
    // The cache is picked by the address of the list, not by its content: pass `toutes` or the
    // list returned by _toutes, never a copy, or the wrong cache is used. Text i belongs to
    // source[i].
    const bool completes = _toutes_completes && &source == &*_toutes_completes;
    std::vector<QString>& textes = completes ? textes_completes_ : textes_toutes_;
    bool& prets = completes ? textes_completes_prets_ : textes_toutes_prets_;
    if (prets && textes.size() == source.size()) return textes;
    std::vector<std::string> cles;
    // Only the displayed columns are searched; a field of the record that has no column cannot be
    // found. The texts therefore depend on the mode as well as on the rows.
    for (const auto& [cle, titre] : colonnes()) cles.push_back(cle.toStdString());
    textes.assign(source.size(), QString());
    QString tampon;
    for (size_t i = 0; i < source.size(); ++i) {
        tampon.clear();
        for (const std::string& cle : cles) ajouter_au_texte(tampon, valeurs::champ(source[i], cle));
        // Flattened by the same texte::plat as the typed words in _filtrer; a change to one side
        // alone would make matching words miss each other.
        textes[i] = texte::plat(tampon);
    }
    prets = true;
    return textes;
}

void EcranRessource::_sur_recherche(const QString& texte_) {
    // While the user types, the filter waits for a pause. A text set by the program, when the
    // field has no focus, is applied at once, so its caller finds the table already filtered.
    if (recherche->hasFocus()) {
        _minuteur_recherche->start();
        return;
    }
    _filtrer(texte_);
}

void EcranRessource::_filtrer(const QString& texte_) {
    // Stops a filter still pending from the keyboard, which would otherwise do the same work a
    // second time just after this one.
    _minuteur_recherche->stop();
    const QStringList mots = valeurs::mots(texte::plat(texte_));
    if (mots.isEmpty()) {
        lignes = toutes;
    } else {
        // When the load was cut short, the search goes through the complete list, so it can find
        // rows that are not in `toutes`. At most MAX_LIGNES matches are kept for display.
        const std::vector<Json>& source = _tronque() ? _toutes() : toutes;
        const std::vector<QString>& textes = textes_de(source);
        std::vector<QStringMatcher> chercheurs;
        for (const QString& m : mots) chercheurs.emplace_back(m);
        lignes.clear();
        for (size_t i = 0; i < source.size() && lignes.size() < static_cast<size_t>(miroir::MAX_LIGNES); ++i) {
            bool garde = true;
            // A row is kept when it contains each of the words, in any order and in any column:
            // "martin 6e" finds a row with "6e" in one cell and "martin" in another.
            for (const QStringMatcher& c : chercheurs) {
                if (c.indexIn(textes[i]) < 0) {
                    garde = false;
                    break;
                }
            }
            if (garde) lignes.push_back(source[i]);
        }
    }
    // Column filters act on what the search left, and a row must pass all of them. They compare
    // displayed texts, as _valeur_affichee gives them. Moving the rows out is harmless, since
    // `lignes` is a copy of its source.
    if (!filtres.empty()) {
        std::vector<Json> gardees;
        for (Json& l : lignes) {
            bool garde = true;
            for (const auto& [cle, valeurs_] : filtres) {
                if (!valeurs_.contains(_valeur_affichee(cle, l))) {
                    garde = false;
                    break;
                }
            }
            if (garde) gardees.push_back(std::move(l));
        }
        lignes = std::move(gardees);
    }
    // The order matters: the drawing numbers its rows after `lignes`, so sorting afterwards would
    // leave the selection pointing at other records.
    _trier();
    _dessiner_tableau();
    _dessiner_carte();
    _dessiner_graphique();

    const long long n = static_cast<long long>(lignes.size());
    QString ligne = QString::number(n) + QLatin1Char(' ') + (par_eleve ? QStringLiteral("élève") : QStringLiteral("ligne"));
    if (n > 1) ligne += QLatin1Char('s');
    const bool coupe = _tronque();
    // The summary reads "12 lignes sur 2500" when fewer rows are shown than exist; the second
    // number is the counted total if the load was cut, else the number loaded. The invitation to
    // search appears only without search words, since a search already covers the complete list.
    const long long tout = coupe ? _total : static_cast<long long>(toutes.size());
    if (n != tout) ligne += QStringLiteral(" sur ") + QString::number(tout);
    if (coupe && mots.isEmpty()) ligne += QStringLiteral(" — cherchez pour voir les autres");
    // Counted over the loaded rows and not the displayed ones, so a search does not hide that
    // writes are still waiting to be sent.
    long long locales = 0;
    for (const Json& l : toutes)
        if (valeurs::champ(l, "_local") == true) ++locales;
    if (locales > 0) ligne += QStringLiteral(" · ") + QString::number(locales) + QStringLiteral(" à envoyer");
    preciser(ligne);
}

// A filter offers and compares the text of the cell as it is drawn, not the raw value. An empty
// cell takes the text filtre::VIDE, so that empty cells can be chosen like any other value.
QString EcranRessource::_valeur_affichee(const QString& cle, const Json& ligne) const {
    const QString t = tableau::cellule_pour(cle, valeurs::champ(ligne, cle.toStdString()), _types.value(cle)).texte;
    return t.isEmpty() ? filtre::VIDE : t;
}

void EcranRessource::_trier() {
    if (tri.first.isEmpty() || lignes.size() < 2) return;
    // In the rows per pupil the column "moyenne" is sorted on the field "_moyenne". Other columns
    // are sorted on the field they display.
    const std::string cle =
        par_eleve && tri.first == QLatin1String("moyenne") ? std::string("_moyenne") : tri.first.toStdString();
    // Each key is worked out once and paired with the row's index, instead of being rebuilt at
    // every comparison. The rows stay in place until the order is known.
    std::vector<std::pair<CleDeTri, size_t>> cles;
    cles.reserve(lignes.size());
    for (size_t i = 0; i < lignes.size(); ++i) cles.emplace_back(_cle_de_tri(valeurs::champ(lignes[i], cle)), i);
    const bool descendant = tri.second;
    // The sort is stable and the descending order swaps the operands instead of reversing the
    // result, so rows with equal keys keep the order of `lignes` in both directions.
    std::stable_sort(cles.begin(), cles.end(), [descendant](const auto& a, const auto& b) {
        return descendant ? b.first < a.first : a.first < b.first;
    });
    std::vector<Json> triees;
    triees.reserve(lignes.size());
    // Each index occurs exactly once among the keys, so no row is moved from twice.
    for (const auto& [k, i] : cles) triees.push_back(std::move(lignes[i]));
    lignes = std::move(triees);
}

// ---- Drawing ---------------------------------------------------------------------------------

void EcranRessource::_dessiner_tableau() {
    const ressources::Paires& cols = colonnes();
    const std::string libelle = ressource.libelle_ligne.toStdString();
    tableau->setUpdatesEnabled(false);
    // Turns the repainting back on however the function ends, an exception included; a table left
    // with its updates off would stay frozen on screen.
    struct Remise {
        QTableWidget* t;
        ~Remise() { t->setUpdatesEnabled(true); }
    } remise{tableau};
    // The widths are fitted below, from the first rows: the header must not size its sections to
    // their whole content first, column after column, over thousands of rows.
    if (!tableau->property(tableau::PROPRIETE_REGLE_A_LA_MAIN).toBool())
        tableau->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A new drawing chooses no row: the selection state follows through the table's signal.
    tableau->clearSelection();
    tableau->clearContents();
    tableau->setRowCount(static_cast<int>(lignes.size()));
    // The cells are written without a signal each: the view learns of them all at once below.
    QAbstractItemModel* modele = tableau->model();
    struct Silence {
        QAbstractItemModel* m;
        bool avant;
        ~Silence() { m->blockSignals(avant); }
    };
    std::optional<Silence> silence{Silence{modele, modele->blockSignals(true)}};
    // The cells of the first row, kept so that the header can be aligned like the content beneath
    // it.
    std::vector<tableau::Cellule> premiere;
    QStringList a_chercher;
    // Gives the cells that show each image address, so that a thumbnail arriving later finds its
    // places. The positions hold for this drawing only, hence the clearing.
    _cellules_d_image.clear();
    // The keys and types of the columns are prepared once, outside the loop, because it passes
    // through every cell of every row.
    std::vector<std::string> cles;
    std::vector<QString> types;
    for (const auto& [cle, titre] : cols) {
        cles.push_back(cle.toStdString());
        types.push_back(_types.value(cle));
    }
    for (int r = 0; r < static_cast<int>(lignes.size()); ++r) {
        const Json& ligne = lignes[static_cast<size_t>(r)];
        const Json& valeur_nom = valeurs::champ(ligne, libelle);
        const QString nom = valeurs::vide(valeur_nom) ? QString() : _texte(valeur_nom);
        for (int c = 0; c < static_cast<int>(cols.size()); ++c) {
            const tableau::Cellule cellule =
                tableau::cellule_pour(cols[c].first, valeurs::champ(ligne, cles[static_cast<size_t>(c)]),
                                      types[static_cast<size_t>(c)], cols[c].first == ressource.libelle_ligne, nom);
            tableau::poser_cellule(tableau, r, c, cellule);
            if (!cellule.image.isEmpty()) {
                _cellules_d_image[cellule.image].append({r, c});
                // A thumbnail already at hand is set straight away. The others are collected and
                // requested together after the loop, when the cells and the map of their positions
                // are complete; _sur_vignette then sets their icons.
                if (const std::optional<QPixmap> p = _vignettes()->vignette(cellule.image)) {
                    if (QTableWidgetItem* item = tableau->item(r, c)) item->setIcon(QIcon(*p));
                } else {
                    a_chercher << cellule.image;
                }
            }
            if (r == 0) premiere.push_back(cellule);
        }
        // Only a literal true marks a row as waiting to be sent; a missing field or any other
        // value does not. The tooltip goes on the first cell.
        if (valeurs::champ(ligne, "_local") == true)
            if (QTableWidgetItem* item = tableau->item(r, 0)) item->setToolTip(A_ENVOYER);
    }
    silence.reset();
    if (!lignes.empty() && !cols.isEmpty())
        Q_EMIT modele->dataChanged(modele->index(0, 0),
                                   modele->index(static_cast<int>(lignes.size()) - 1, static_cast<int>(cols.size()) - 1));
    if (!a_chercher.isEmpty() && client) _vignettes()->demander(a_chercher);
    if (!premiere.empty()) tableau::aligner_entete(tableau, premiere);
    _masquer_les_vignettes_vides();
    _ajuster();
}

vignettes::Vignettes* EcranRessource::_vignettes() {
    // Created when the first image is drawn, then kept with the folder and account known at that
    // moment. Without a mirror a temporary folder takes its place, and QTemporaryDir erases it
    // when it is deleted.
    if (!vignettes) {
        QString dossier, compte;
        if (miroir) {
            dossier = miroir->dossier();
            compte = miroir->compte();
        } else {
            auto* provisoire = new QTemporaryDir();
            dossier = provisoire->path();
            // The folder lives as long as the screen.
            connect(this, &QObject::destroyed, [provisoire] { delete provisoire; });
        }
        vignettes = new vignettes::Vignettes(client, dossier, this, compte);
        connect(vignettes, &vignettes::Vignettes::prete, this, &EcranRessource::_sur_vignette);
    }
    return vignettes;
}

void EcranRessource::_sur_vignette(const QString& adresse, const QPixmap& pixmap) {
    const QIcon icone(pixmap);
    for (const auto& [r, c] : _cellules_d_image.value(adresse)) {
        QTableWidgetItem* item = tableau->item(r, c);
        // The cell is checked again before its icon changes: it may be gone, as when peupler sets
        // the row count to 0 without touching the recorded positions, in which case item() gives
        // null.
        if (item && item->data(tableau::ROLE_IMAGE).toString() == adresse) item->setIcon(icone);
    }
}

// Falls back to the first column when the label field is not among the columns, so the caller gets
// a valid index as long as there is a column.
int EcranRessource::_colonne_etiree() const {
    const ressources::Paires& cols = colonnes();
    for (int c = 0; c < cols.size(); ++c)
        if (cols[c].first == ressource.libelle_ligne) return c;
    return 0;
}

void EcranRessource::_masquer_les_vignettes_vides() {
    const ressources::Paires& cols = colonnes();
    for (int c = 0; c < cols.size(); ++c) {
        const QString& cle = cols[c].first;
        if (cle != QLatin1String("photo") && cle != QLatin1String("logo") && cle != QLatin1String("favicon") &&
            _types.value(cle) != QLatin1String("photo"))
            continue;
        const std::string k = cle.toStdString();
        // Decided from the loaded rows and not the filtered ones: otherwise an image column would
        // come and go as the user types, each time the matches happen to have no picture.
        const bool rempli = std::any_of(toutes.cbegin(), toutes.cend(),
                                        [&k](const Json& l) { return !valeurs::vide(valeurs::champ(l, k)); });
        tableau->setColumnHidden(c, !rempli);
        if (rempli) tableau->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Interactive);
    }
}

void EcranRessource::_ajuster() {
    // Once the user has set the widths by hand they are left alone, by a redraw as well as by a
    // change of window size.
    if (tableau->property(tableau::PROPRIETE_REGLE_A_LA_MAIN).toBool()) return;
    tableau::ajuster(tableau, _colonne_etiree());
}

void EcranRessource::resizeEvent(QResizeEvent* evenement) {
    EcranMetier::resizeEvent(evenement);
    // An empty table has no content to measure, so its widths are fitted at the next drawing that
    // has rows.
    if (tableau && tableau->rowCount() > 0) _ajuster();
}

// ---- Rights and selection --------------------------------------------------------------------

QString EcranRessource::figee_par_l_annee() const {
    // Returns the reason why the year is closed to writing, or an empty text when it is not;
    // callers use that text both as a test and as the message. A page opened under a parent is not
    // tied to the year, as in _annees.
    if (filtre_parent.is_object() && !filtre_parent.empty()) return QString();
    if (!annees::FIGEES_A_LA_CLOTURE.contains(ressource.nom)) return QString();
    return client ? annees::lecture_seule(*client) : QString();
}

void EcranRessource::_appliquer_droits() {
    const ressources::Ressource& r = ressource;
    const ressources::Droits d = droits_du_catalogue(droits);
    // Writing needs three things together: the person's rights, a resource that is not read-only,
    // and a server that offers the write.
    bool peut_creer = r.modifiable_par(d) && !r.lecture_seule && r.ecriture_servie(capacites);
    // The frozen year is looked at only for someone who could otherwise write, so a person without
    // the right sees no button instead of a reason that does not concern them.
    const QString fige = peut_creer ? figee_par_l_annee() : QString();
    peut_creer = peut_creer && fige.isEmpty();
    // Rows per pupil are computed from several records, so there is no single record behind them
    // to modify or delete.
    const bool peut = peut_creer && !par_eleve;
    const bool choisi = !courant.isEmpty();
    const bool plusieurs = courants.size() > 1;
    const QString compte = QStringLiteral(" (") + QString::number(courants.size()) + QLatin1Char(')');

    if (bouton_fiche_eleve) {
        bouton_fiche_eleve->setVisible(par_eleve);
        bouton_fiche_eleve->setEnabled(choisi && courants.size() == 1);
    }
    // In a frozen year the button stays visible but disabled, with the reason as its tooltip;
    // without the right to write it disappears.
    bouton_nouveau->setVisible((peut_creer || !fige.isEmpty()) && r.creation);
    bouton_nouveau->setEnabled(fige.isEmpty());
    bouton_nouveau->setToolTip(!fige.isEmpty() ? fige : bouton_nouveau->property("infobulle_nouveau").toString());
    if (bouton_importer) bouton_importer->setVisible(peut && r.creation);
    bouton_modifier->setVisible(peut && !r.champs.isEmpty() && r.modification);
    // A form takes one row, so several selected rows disable it. Deletion accepts several and
    // shows how many in its label, for example "Supprimer (3)".
    bouton_modifier->setEnabled(choisi && !plusieurs);
    bouton_supprimer->setVisible(peut && r.suppression);
    bouton_supprimer->setEnabled(choisi);
    bouton_supprimer->setText(plusieurs ? QStringLiteral("Supprimer") + compte : QStringLiteral("Supprimer"));
    // Actions follow their own right, not the one for writing, but a frozen year hides them too.
    // An action on the whole list needs no selection and never carries the count.
    for (const auto& [action, b] : std::as_const(boutons_actions)) {
        b->setVisible(action->permise_a(d) && !par_eleve && fige.isEmpty());
        b->setEnabled(choisi || action->sur_la_liste());
        b->setText(plusieurs && !action->sur_la_liste() ? action->libelle + compte : action->libelle);
    }
    if (bouton_conseil) bouton_conseil->setVisible(peut_creer && !par_eleve);
    for (QPushButton* b : {bouton_pdf, bouton_pdf_groupe, bouton_fiche}) {
        if (!b) continue;
        b->setVisible(!par_eleve);
        b->setEnabled(choisi && !plusieurs);
    }
    if (!boutons_enfants.isEmpty()) {
        // A child button is shown only when its resource is available under both the server's
        // capacities and the person's rights; with no capacities known, an empty list is passed.
        QSet<QString> lisibles;
        for (const ressources::Ressource* e :
             ressources::disponibles(capacites ? capacites->ressources : QStringList(), d))
            lisibles.insert(e->nom);
        for (const auto& [nom, b] : std::as_const(boutons_enfants)) {
            b->setVisible(lisibles.contains(nom) && !par_eleve);
            b->setEnabled(choisi && !plusieurs);
        }
    }
}

void EcranRessource::_sur_selection() {
    // The selection is given cell by cell, so one row turns up once per column. The set removes
    // the repeats and sorts the rows: `courants` follows the table from top to bottom and
    // `courant` is the topmost, not the last one clicked.
    std::set<int> rangs;
    if (QItemSelectionModel* s = tableau->selectionModel())
        for (const QModelIndex& i : s->selectedIndexes()) rangs.insert(i.row());
    courants.clear();
    // The table can briefly hold more rows than `lignes`, as when peupler empties the list before
    // setting the row count, so a row number is checked before it is used.
    for (int r : rangs)
        if (r >= 0 && r < static_cast<int>(lignes.size()))
            courants << valeurs::texte_de(lignes[static_cast<size_t>(r)], "id");
    courant = courants.isEmpty() ? QString() : courants.first();
    if (carte_positions && !courant.isEmpty()) carte_positions->eclairer(courant);
    _appliquer_droits();
}

// The pointer aims into `lignes` and is worthless after the next filter or load. Copy the row
// before opening a window or starting anything that may reload.
const Json* EcranRessource::ligne_courante() const {
    if (courant.isEmpty()) return nullptr;
    for (const Json& l : lignes)
        if (valeurs::texte_de(l, "id") == courant) return &l;
    return nullptr;
}

void EcranRessource::_selectionner(const QString& identifiant) {
    // The row is looked for among those displayed. selectRow then updates `courant` through the
    // table's signal; a row hidden by the search or a filter ends with an empty selection.
    for (size_t r = 0; r < lignes.size(); ++r) {
        if (valeurs::texte_de(lignes[r], "id") == identifiant) {
            tableau->clearSelection();
            tableau->selectRow(static_cast<int>(r));
            return;
        }
    }
    tableau->clearSelection();
    // A selection already empty emits nothing: the state still follows.
    _sur_selection();
}

// ---- Gestures of later modules: wired, and nothing yet -----------------------------------------

bool EcranRessource::ouvrir_le_conseil() {
    // The council of a whole class for one period, from the report cards only, and from the mirror.
    if (ressource.nom != QLatin1String("bulletins") || !miroir) return false;
    // A chosen row only supplies the class and period to start with; with none chosen, the page
    // opens with both empty.
    const Json* choisie = ligne_courante();
    const QString classe = choisie ? valeurs::texte_ou_vide(*choisie, "classe") : QString();
    const QString periode = choisie ? valeurs::texte_ou_vide(*choisie, "periode") : QString();
    occupation::occupe(this, QStringLiteral("Ouverture du conseil de classe…"), false, [&] {
        (new conseil::PageConseil(this, classe, periode))->open();
    });
    return true;
}

// ---- Factory and child pages -----------------------------------------------------------------

QString nom_d_ecran(const ressources::Ressource& r) {
    // Hyphens become underscores in the object name: a resource "a-b" gives "Ecran_a_b".
    QString nom = r.nom;
    nom.replace(QLatin1Char('-'), QLatin1Char('_'));
    return QStringLiteral("Ecran_") + nom;
}

espace::Fabrique fabriquer(const ressources::Ressource& ressource) {
    // The factory keeps the address of the resource and not a copy, so the catalogue entry must
    // outlive the factory. The screen is created without a parent; whoever calls the factory has
    // to take it in charge.
    const ressources::Ressource* r = &ressource;
    return [r](api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache) {
        auto* e = new EcranRessource(*r, client, capacites, cache);
        e->setObjectName(nom_d_ecran(*r));
        return static_cast<ecran::EcranMetier*>(e);
    };
}

// The child pages are in ressource_enfants.cpp.

}  // namespace ressource

// ---- Writing: forms, record windows, saving, receipt numbers, deletion --------------------------

namespace ressource {

namespace {

// A map of the workspace's defaults as the JSON of a body.
Json json_de(const QVariant& v) {
    // Numbers and booleans keep their type, so that defaults compare and save like values read
    // from the mirror. Maps and lists are converted at every depth, and any other type is reduced
    // to its text.
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return Json();
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QVariantMap: {
        Json o = Json::object();
        const QVariantMap m = v.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it) o[json::utf8(it.key())] = json_de(it.value());
        return o;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Json a = Json::array();
        for (const QVariant& e : v.toList()) a.push_back(json_de(e));
        return a;
    }
    default:
        return json::utf8(v.toString());
    }
}

const Json& corps_de_refus(const ErreurApi& erreur) { return valeurs::objet_ou_vide(erreur.corps); }

}  // namespace

// Null, "", false and 0 count as not given, but the text "0" counts as given, and so do an empty
// list and an empty object.
bool donnee(const Json& v) {
    if (v.is_null()) return false;
    if (v.is_string()) return !v.get_ref<const std::string&>().empty();
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0.0;
    return true;
}

// The upper object wins key by key, null values included: {"a":1,"b":2} under {"b":null} gives
// {"a":1,"b":null}. The first argument is changed in place, and an upper value that is not an
// object changes nothing.
void superposer(Json& dessous, const Json& dessus) {
    if (!dessus.is_object()) return;
    for (const auto& [cle, valeur] : dessus.items()) dessous[cle] = valeur;
}

QString texte_ou_id(const Json& v) { return v.is_string() ? QString::fromStdString(v.get<std::string>()) : valeurs::texte(v); }

// Builds one sentence from the body of a refusal. A message "Saisie refusée" with champs
// {"nom":["Obligatoire."]} gives "Saisie refusée — nom : Obligatoire.". Without a message in the
// body, the error's own is used; several fields are separated by semicolons.
QString _raison(const ErreurApi& erreur) {
    const Json& corps = corps_de_refus(erreur);
    const Json& message = valeurs::champ(corps, "message");
    const QString phrase = donnee(message) ? _texte(message) : erreur.message();
    const Json& champs = valeurs::champ(corps, "champs");
    QStringList parties;
    if (champs.is_object()) {
        for (const auto& [cle, valeur] : champs.items()) {
            QString texte_;
            if (valeur.is_array()) {
                QStringList morceaux;
                for (const Json& e : valeur) morceaux << _texte(e);
                texte_ = morceaux.join(QLatin1Char(' '));
            } else {
                texte_ = _texte(valeur);
            }
            parties << QString::fromStdString(cle) + QStringLiteral(" : ") + texte_;
        }
    }
    const QString details = parties.join(QStringLiteral("; "));
    return details.isEmpty() ? phrase : phrase + QStringLiteral(" — ") + details;
}

// Percent-encoding keeps an identifier within one level of the path: "a/b" becomes "a%2Fb". A
// value that is not given yields an empty segment.
QString _segment(const Json& valeur) {
    if (!donnee(valeur)) return QString();
    return QString::fromLatin1(texte_ou_id(valeur).toUtf8().toPercentEncoding());
}

// ---- The stand-in record page ----

FicheProvisoire::FicheProvisoire(const QString& type, const Json& ligne_, const QString& titre, QWidget* parent)
    : modale::Page(titre.isEmpty() ? QStringLiteral("Fiche") : titre, QString(), parent),
      type_fiche(type),
      ligne(ligne_) {
    setObjectName(QStringLiteral("FicheProvisoire"));
    QPushButton* fermer = bouton(QStringLiteral("Fermer"), QStringLiteral("principal"));
    connect(fermer, &QPushButton::clicked, this, [this] { reject(); });
}

// Called once the window is open, and again by _sur_fermeture when a form closes with a non-zero
// result. `chargements` counts those calls.
void FicheProvisoire::charger() {
    ++chargements;
    dire(FICHE_ABSENTE, QStringLiteral("info"));
}

// ---- Forms and record windows ----

formulaire::FormulaireRessource* EcranRessource::formulaire_ouvert() const {
    // Null when no form is open, and also when the window held is of another type.
    return qobject_cast<formulaire::FormulaireRessource*>(formulaire.data());
}

void EcranRessource::_nouvelle_ecriture() { saisie_ecriture::ouvrir(*this); }

void EcranRessource::nouveau(const QVariantMap& defauts_) {
    if (ressource.formulaire_special == QLatin1String("ecriture")) {
        _nouvelle_ecriture();
        return;
    }
    if (ressource.formulaire_special == QLatin1String("modele_document")) {
        ouvrir_l_editeur_de_modele(Json());
        return;
    }
    const Json defauts = json_de(QVariant(defauts_));
    // "_ouvrir" is how another screen asks for an existing row: _modifier_depuis_une_fiche sends
    // it with ouvrir_ressource. The row is then opened for modification if the mirror holds it; if
    // not, the method goes on to a new row.
    const QString ouvrir = _texte(valeurs::champ(defauts, "_ouvrir"));
    if (!ouvrir.isEmpty() && miroir) {
        if (const std::optional<Json> ligne = miroir->lire(ressource.nom, ouvrir); ligne && !ligne->empty()) {
            _ouvrir_formulaire(*ligne, Json());
            return;
        }
    }
    // A new row under a parent starts with the parent's filter as its defaults, so that it belongs
    // to that parent. The defaults passed in are laid on top and win over it.
    Json tous = filtre_parent.is_object() ? filtre_parent : Json::object();
    superposer(tous, defauts);
    _ouvrir_formulaire(Json(), tous.empty() ? Json() : tous);
}

void EcranRessource::modifier() {
    const Json* ligne = ligne_courante();
    if (!ligne || ressource.champs.isEmpty()) return;
    // The rights are tested again here, so the method does not rely on the button being hidden or
    // disabled when the call comes from elsewhere.
    const ressources::Droits d = droits_du_catalogue(droits);
    if (ressource.lecture_seule || !ressource.modification || !ressource.modifiable_par(d) ||
        !ressource.ecriture_servie(capacites))
        return;
    if (ressource.formulaire_special == QLatin1String("modele_document")) {
        ouvrir_l_editeur_de_modele(*ligne);
        return;
    }
    if (const QString fige = figee_par_l_annee(); !fige.isEmpty()) {
        preciser(fige);
        return;
    }
    // Copied because `ligne` points into `lignes`, which a reload replaces while the form is open.
    const Json copie = *ligne;
    _ouvrir_formulaire(copie);
}

void EcranRessource::_ouvrir_formulaire(const Json& ligne, const Json& defauts) {
    // The earlier form is dismissed before the new one is stored: _sur_fermeture deletes whatever
    // `formulaire` holds at that moment, which must not be the new window.
    if (formulaire_ouvert()) formulaire_ouvert()->reject();
    const QString ecole = client ? client->ecole : QString();
    auto* f = ressource.formulaire_special == QLatin1String("creneau")
                  ? new emploi_souple::FormulaireCreneau(ressource, miroir, ecole, ligne, this, defauts)
                  : new formulaire::FormulaireRessource(ressource, miroir, ecole, ligne, this, defauts);
    // Stored before the window opens, because _enregistrer finds the form through this member when
    // the `enregistre` signal arrives.
    formulaire = f;
    connect(f, &formulaire::FormulaireRessource::enregistre, this, &EcranRessource::enregistrer);
    connect(f, &modale::Page::finished, this, &EcranRessource::_sur_fermeture);
    f->open();
}

void EcranRessource::_sur_fermeture(int resultat) {
    if (formulaire) {
        // Deleted later and not at once, since this slot runs inside a signal of that very window.
        formulaire->deleteLater();
        formulaire = nullptr;
    }
    // A non-zero result has the record window behind the form read its data again, unless that
    // window has itself ended.
    if (resultat != 0)
        if (auto* f = qobject_cast<FicheProvisoire*>(fiche.data()); f && !f->est_finie()) f->charger();
}

void EcranRessource::ouvrir_fiche() {
    const Json* ligne = ligne_courante();
    if (!ligne || ressource.fiche.isEmpty()) return;
    const Json copie = *ligne;
    ouvrir_la_fiche_de(ressource.fiche, copie);
}

void EcranRessource::ouvrir_la_fiche_de(const QString& type_fiche, const Json& ligne, bool garder) {
    // With `garder` the window already open stays beneath the new one, which is how one record
    // leads to another. `fiche` then refers to the newest only.
    if (auto* tenue = qobject_cast<modale::Page*>(fiche.data()); tenue && !garder) tenue->reject();
    QString titre;
    // For a pupil or a class the title stays empty here, and the window falls back to "Fiche".
    if (type_fiche != QLatin1String("eleve") && type_fiche != QLatin1String("classe"))
        titre = _texte(valeurs::champ(ligne, ressource.libelle_ligne.toStdString()));
    auto* f = new FicheProvisoire(type_fiche, ligne, titre, this);
    const QString identifiant = valeurs::texte_de(ligne, "id");
    if (type_fiche == QLatin1String("eleve")) {
        // For a pupil the resource and the identifier are fixed at this point, whereas the other
        // records send both with their signal.
        connect(f, &FicheProvisoire::modifier, this,
                [this, identifiant] { _modifier_depuis_une_fiche(QStringLiteral("eleves"), identifiant); });
        connect(f, &FicheProvisoire::ouvrir_ressource, this, &EcranRessource::ouvrir_ressource);
    } else {
        connect(f, &FicheProvisoire::modifier, this, &EcranRessource::_modifier_depuis_une_fiche);
        connect(f, &FicheProvisoire::ouvrir_ressource, this, &EcranRessource::ouvrir_ressource);
        connect(f, &FicheProvisoire::ouvrir_fiche, this, &EcranRessource::_ouvrir_une_autre_fiche);
    }
    connect(f, &FicheProvisoire::document, this, &EcranRessource::_montrer_le_document);
    connect(f, &FicheProvisoire::reseau, this, &EcranRessource::reseau);
    connect(f, &modale::Page::finished, this, &EcranRessource::_sur_fermeture_de_la_fiche);
    fiche = f;
    f->open();
    // Loaded after the window is open, under the waiting message, so the user sees the window
    // before the reading starts.
    occupation::occupe(this, QStringLiteral("Ouverture de la fiche…"), true, [f] { f->charger(); });
}

void EcranRessource::_modifier_depuis_une_fiche(const QString& nom, const QString& identifiant) {
    // A record of this screen's own resource is edited in place, if the mirror has it. Any other
    // is handed to its own screen, whose `nouveau` understands "_ouvrir".
    if (nom == ressource.nom) {
        if (!miroir) return;
        if (const std::optional<Json> ligne = miroir->lire(nom, identifiant); ligne && !ligne->empty())
            _ouvrir_formulaire(*ligne);
        return;
    }
    Q_EMIT ouvrir_ressource(nom, QVariantMap{{QStringLiteral("_ouvrir"), identifiant}});
}

void EcranRessource::_ouvrir_une_autre_fiche(const QString& type_fiche, const QString& identifiant) {
    static const QHash<QString, QString> noms = {{QStringLiteral("eleve"), QStringLiteral("eleves")},
                                                 {QStringLiteral("enseignant"), QStringLiteral("enseignants")},
                                                 {QStringLiteral("parent"), QStringLiteral("parents")},
                                                 {QStringLiteral("personnel"), QStringLiteral("personnel")}};
    // The resource name is the record type plus "s", as "classe" gives "classes". The table is
    // needed for "personnel", which takes no "s".
    const QString nom = noms.value(type_fiche, type_fiche + QLatin1Char('s'));
    // Without a mirror, or when it does not hold the row, a row with only its identifier is enough
    // to open the window.
    Json ligne = Json{{"id", json::utf8(identifiant)}};
    if (miroir)
        if (const std::optional<Json> l = miroir->lire(nom, identifiant); l && !l->empty()) ligne = *l;
    ouvrir_la_fiche_de(type_fiche, ligne, true);
}

void EcranRessource::_sur_fermeture_de_la_fiche(int) {
    // Several record windows can be open at once, so the sender tells which one closed. `fiche` is
    // cleared only if it refers to that one; otherwise closing a lower window would lose track of
    // the newest.
    QObject* fenetre = sender();
    if (fenetre) fenetre->deleteLater();
    if (fenetre && fenetre == fiche.data()) fiche = nullptr;
}

// ---- Saving through the write road ----

bool EcranRessource::relire_apres_synchro() const {
    // False tells the caller not to reload now: a save or deletion is under way and would see its
    // rows replaced beneath it. The request is noted, and `geste` takes it up when the last
    // gesture ends.
    if (gestes_ > 0) {
        recharge_differee_ = true;
        return false;
    }
    return true;
}

void EcranRessource::geste(const std::function<void()>& travail) {
    // A counter and not a flag, because one gesture can run inside another; the postponed reload
    // waits until it is back to 0.
    ++gestes_;
    try {
        travail();
    } catch (...) {
        // An exception must lower the counter as well, or later synchronisations would be refused
        // for good. The postponed reload stays noted for the next gesture that ends normally.
        --gestes_;
        throw;
    }
    --gestes_;
    if (gestes_ == 0 && recharge_differee_) {
        recharge_differee_ = false;
        // The gesture reloaded on its own when it ended by a reload; otherwise it is done now.
        if (!servi) recharger();
    }
}

void EcranRessource::enregistrer(const Json& corps_) {
    // Wrapped in a gesture so that no synchronisation reloads the rows between the write to the
    // mirror and the selection of the saved row.
    geste([&] { occupation::occupe(this, QStringLiteral("Enregistrement…"), [&] { _enregistrer(corps_); }); });
}

// Supplies the labels a server answer would have brought, so that a row built on this computer
// shows names and not bare identifiers. `autre` stands in for the screen's resource when the body
// belongs to another one.
Json EcranRessource::_libelles_des_references(const Json& corps_, const ressources::Ressource* autre) {
    Json libelles = Json::object();
    if (!miroir) return libelles;
    const ressources::Ressource& r = autre ? *autre : ressource;
    for (const ressources::Champ& champ : r.champs) {
        const Json& valeur = valeurs::champ(corps_, champ.cle.toStdString());
        if (champ.type == QLatin1String("ref")) {
            if (!donnee(valeur) || champ.ref.isEmpty()) continue;
            std::optional<Json> cible;
            // A reference by `id` is read directly. A reference by another key is searched for
            // with that key as the filter, and the first match is enough.
            if (champ.ref_cle == QLatin1String("id")) {
                cible = miroir->lire(champ.ref, texte_ou_id(valeur));
            } else {
                const std::vector<Json> trouvees =
                    miroir->lister(champ.ref, QString(), Json{{champ.ref_cle.toStdString(), valeur}}, QString(), 1);
                if (!trouvees.empty()) cible = trouvees.front();
            }
            if (cible && cible->is_object() && !cible->empty())
                libelles[(champ.cle + QStringLiteral("_nom")).toStdString()] =
                    valeurs::champ(*cible, champ.ref_libelle.toStdString());
        } else if (champ.type == QLatin1String("choix")) {
            if (valeur.is_null() || !corps_.is_object() || !corps_.contains(champ.cle.toStdString())) continue;
            // A field whose key starts with "type_" gives its label to "type_libelle", whatever
            // follows the prefix; another key keeps its name, so "statut" gives "statut_libelle".
            // A code outside the list of choices adds no label.
            const QString nom = champ.cle.startsWith(QLatin1String("type_")) ? QStringLiteral("type") : champ.cle;
            const QString texte_ = texte_ou_id(valeur);
            for (const auto& [code, libelle] : champ.choix)
                if (code == texte_) libelles[(nom + QStringLiteral("_libelle")).toStdString()] = json::utf8(libelle);
        }
    }
    return libelles;
}

QString EcranRessource::_ecole_du_versement(const Json& corps_) {
    // Goes from the payment to its enrolment, then to that enrolment's class, until one of them
    // names a school. `ecole` is preferred to `ecole_id`. An empty result means that the chain
    // broke somewhere.
    const QString inscription = texte_ou_id(valeurs::champ(corps_, "inscription"));
    if (!miroir || !donnee(valeurs::champ(corps_, "inscription"))) return QString();
    const Json ligne = miroir->lire(QStringLiteral("inscriptions"), inscription).value_or(Json::object());
    const auto ecole_de = [](const Json& l) {
        const QString e = valeurs::texte_de(l, "ecole");
        return e.isEmpty() ? valeurs::texte_de(l, "ecole_id") : e;
    };
    const QString ecole = ecole_de(ligne);
    if (!ecole.isEmpty() || !donnee(valeurs::champ(ligne, "classe"))) return ecole;
    const Json classe =
        miroir->lire(QStringLiteral("classes"), texte_ou_id(valeurs::champ(ligne, "classe"))).value_or(Json::object());
    return ecole_de(classe);
}

// Returns false after telling the form why, so the caller only has to stop. `numero_recu` is set
// in the body on success alone.
bool EcranRessource::_numeroter(formulaire::FormulaireRessource& f, Json& corps_) {
    long long annee = QDate::currentDate().year();
    const Json& donnee_annee = valeurs::champ(corps_, "annee");
    // A year left out, empty or 0 means the current one. Otherwise 2024, 2024.0 and " 2024 " all
    // give 2024, while a text such as "2024-2025" is turned down instead of being replaced by the
    // current year.
    if (donnee(donnee_annee)) {
        std::optional<long long> lue;
        if (donnee_annee.is_number_integer()) {
            lue = donnee_annee.get<long long>();
        } else if (donnee_annee.is_number_float()) {
            lue = static_cast<long long>(donnee_annee.get<double>());
        } else if (donnee_annee.is_string()) {
            bool ok = false;
            const long long n = QString::fromStdString(donnee_annee.get<std::string>()).trimmed().toLongLong(&ok);
            if (ok) lue = n;
        }
        // The limits are those of int, because numero_suivant takes the year as one further down.
        if (!lue || *lue < INT_MIN || *lue > INT_MAX) {
            f.refuser(ANNEE_ILLISIBLE);
            return false;
        }
        annee = *lue;
    }
    // The school of the session comes first; failing that, it is found from the payment itself. A
    // receipt number belongs to a school's booklet, so without a school none can be drawn.
    QString ecole = client ? client->ecole : QString();
    if (ecole.isEmpty()) ecole = _ecole_du_versement(corps_);
    if (ecole.isEmpty()) {
        f.refuser(CHOISIR_L_ECOLE);
        return false;
    }
    const QString dossier = miroir ? miroir->dossier() : QString();
    try {
        // Thrown here and caught just below, so that having no client ends with the same message
        // as having no network.
        if (!client) throw HorsLigne(CARNET_HORS_LIGNE);
        const recus::Carnet carnet = recus::assurer(*client, ecole, dossier);
        corps_["numero_recu"] = json::utf8(
            recus::numero_suivant(static_cast<int>(annee), dossier, carnet.ecole.isEmpty() ? ecole : carnet.ecole));
    } catch (const HorsLigne&) {
        f.refuser(CARNET_HORS_LIGNE);
        return false;
    } catch (const ErreurApi& erreur) {
        f.refuser(PREFIXE_REPONSE + _raison(erreur));
        return false;
    } catch (const ValeurRefusee& erreur) {
        f.refuser(erreur.message());
        return false;
    }
    return true;
}

void EcranRessource::_enregistrer(Json corps_) {
    formulaire::FormulaireRessource* f = formulaire_ouvert();
    if (!f) return;
    // A body that is not an object, such as null, is replaced by what the form currently holds.
    if (!corps_.is_object()) corps_ = f->corps_du_formulaire();
    if (!file || !miroir) {
        f->refuser(NI_FILE_NI_MIROIR);
        return;
    }
    const QString nom = ressource.nom;
    std::optional<Json> existante;
    // The form's `courant` is set when a row is being modified. If the mirror no longer holds that
    // row, `existante` stays empty and the save goes on as a creation with a new identifier.
    if (!f->courant.isEmpty()) {
        existante = miroir->lire(nom, f->courant);
        if (existante && (!existante->is_object() || existante->empty())) existante.reset();
    }
    QString methode, chemin, identifiant, operation;
    bool creation = false;
    if (existante) {
        const Json& date = valeurs::champ(*existante, "updated_at");
        // Sends the date of the version this edit started from, so the server can tell that the
        // row has changed since. Its "conflit" answer is handled by _est_un_conflit. A row without
        // a date sends null.
        corps_["si_inchange_depuis"] = donnee(date) ? date : Json();
        methode = QStringLiteral("PATCH");
        identifiant = f->courant;
        chemin = PREFIXE + nom + QLatin1Char('/') + _segment(json::utf8(identifiant)) + QLatin1Char('/');
        // Creation uses the bare identifier, modification the prefix "modif:" and deletion
        // "suppr:", so operations of different kinds on one row stay distinct.
        operation = QStringLiteral("modif:") + identifiant;
    } else {
        // The identifier is made here and not by the server, so a new row can be stored, displayed
        // and selected before any answer arrives.
        identifiant = QUuid::createUuid().toString(QUuid::WithoutBraces);
        corps_["id"] = json::utf8(identifiant);
        corps_["reference_client"] = json::utf8(identifiant);
        methode = QStringLiteral("POST");
        chemin = ressource.url_creation.isEmpty() ? PREFIXE + nom + QLatin1Char('/') : ressource.url_creation;
        operation = identifiant;
        creation = true;
        // The receipt number is drawn last, and for new rows only. If it fails, no write has been
        // sent or queued, and the form already shows the reason.
        if (ressource.carnet && !_numeroter(*f, corps_)) return;
    }
    QString nom_ligne = _texte(valeurs::champ(corps_, ressource.libelle_ligne.toStdString()));
    if (nom_ligne.isEmpty()) nom_ligne = identifiant.left(8);
    const QString libelle = ressource.titre + QStringLiteral(" : ") + nom_ligne;

    api::envoi::Resultat resultat;
    try {
        api::envoi::Geste g;
        g.libelle = libelle;
        g.methode = methode;
        g.url = chemin;
        g.corps = corps_;
        g.identifiant = operation;
        g.ressource = nom;
        g.objet = identifiant;
        g.creation = creation;
        // No client at all: the write waits in the queue like one that got no answer.
        resultat = api::envoi::poser(client, *file, g);
    } catch (const ErreurApi& erreur) {
        // In a conflict the server's row has already been stored and displayed, so the form with
        // its outdated values is closed. Any other refusal is shown in the form. In both cases the
        // typed values do not reach the mirror.
        if (_est_un_conflit(erreur, identifiant))
            f->fermer();
        else
            f->refuser(PREFIXE_REPONSE + _raison(erreur));
        return;
    }
    // The row returned by the server is stored as it stands, in place of the typed values, since
    // it carries what the server added, such as the date used by the next modification.
    if (resultat.envoye && resultat.charge && resultat.charge->is_object() && !resultat.charge->empty()) {
        miroir->poser(nom, std::vector<Json>{*resultat.charge}, false);
        Q_EMIT reseau(true, QString());
    } else {
        // Three layers, each winning over the one before: the known row, the typed body, the
        // labels of its references. Without the first, fields absent from the form would vanish
        // from the mirror; without the last, a changed reference would keep its old name.
        Json ligne = existante ? *existante : Json::object();
        superposer(ligne, corps_);
        superposer(ligne, _libelles_des_references(corps_));
        ligne["id"] = json::utf8(identifiant);
        if (resultat.envoye) {
            // Accepted without a row in the answer: nothing waits, so the row is not marked local.
            ligne.erase("_local");
            miroir->poser(nom, std::vector<Json>{ligne}, false);
            Q_EMIT reseau(true, QString());
        } else {
            // This mark produces the "à envoyer" count in the summary line and the tooltip on the
            // row's first cell.
            ligne["_local"] = true;
            miroir->poser(nom, std::vector<Json>{ligne}, true);
            Q_EMIT reseau(false, QStringLiteral("gardé sur ce poste"));
        }
    }
    f->fermer();
    // Reload before selecting: _selectionner searches `lignes`, where the saved row appears only
    // once the mirror has been read again.
    recharger();
    _selectionner(identifiant);
    dire(resultat.libelle(), resultat.envoye ? QStringLiteral("info") : QStringLiteral("alerte"));
}

bool EcranRessource::_est_un_conflit(const ErreurApi& erreur, const QString& identifiant) {
    const Json& corps_ = corps_de_refus(erreur);
    const Json& serveur = valeurs::champ(corps_, "serveur");
    // It counts as a conflict only if the server sent its own version of the row and there is a
    // mirror to keep it in. In any other case nothing has been touched, and the caller treats the
    // error as a plain refusal.
    if (valeurs::champ(corps_, "erreur") != "conflit" || !serveur.is_object() || !miroir) return false;
    miroir->poser(ressource.nom, std::vector<Json>{serveur}, false);
    Q_EMIT reseau(true, QString());
    recharger();
    _selectionner(identifiant);
    dire(CONFLIT, QStringLiteral("erreur"));
    return true;
}

void EcranRessource::_sur_refus(const ErreurApi& erreur, const QString& identifiant) {
    // A refusal is still an answer, so the network is reported as working.
    Q_EMIT reseau(true, QString());
    if (_est_un_conflit(erreur, identifiant)) return;
    dire(PREFIXE_REPONSE + _raison(erreur), QStringLiteral("erreur"));
}

// ---- Deletion ----

void EcranRessource::supprimer() {
    const Json* courante = ligne_courante();
    if (!courante || !file || !miroir) return;
    // Both the targets and the name are copied before the question is asked, so a selection that
    // changes in the meantime cannot alter what is deleted.
    const QStringList cibles = courants.isEmpty() ? QStringList{courant} : courants;
    QString nom_ligne = _texte(valeurs::champ(*courante, ressource.libelle_ligne.toStdString()));
    if (nom_ligne.isEmpty()) nom_ligne = QStringLiteral("cette ligne");
    QString question = cibles.size() > 1 ? QString::number(cibles.size()) + QStringLiteral(" lignes seront retirées")
                                         : QStringLiteral("« ") + nom_ligne + QStringLiteral(" » sera retirée");
    question += QStringLiteral(". Ce qui en dépend, s'il y a quelque chose, sera refusé par l'établissement.");
    if (!modale::confirmer(this, QStringLiteral("Supprimer ?"), question, QStringLiteral("Supprimer"),
                           QStringLiteral("danger")))
        return;
    geste([&] {
        int envoyes = 0, differes = 0;
        for (const QString& identifiant : cibles) {
            api::envoi::Geste g;
            g.libelle = ressource.titre + QStringLiteral(" : suppression");
            g.methode = QStringLiteral("DELETE");
            g.url = PREFIXE + ressource.nom + QLatin1Char('/') + _segment(json::utf8(identifiant)) + QLatin1Char('/');
            g.identifiant = QStringLiteral("suppr:") + identifiant;
            g.ressource = ressource.nom;
            g.objet = identifiant;
            // After the first deletion that had to be queued, the following ones go to the queue
            // without a sending attempt, so that ten rows offline do not cost ten failed attempts.
            g.essayer = differes == 0 && client;
            api::envoi::Resultat resultat;
            try {
                resultat = api::envoi::poser(client, *file, g);
            } catch (const ErreurApi& erreur) {
                // A refusal ends the batch: the rows after this one are not tried, and those
                // already handled stay out of the mirror.
                _sur_refus(erreur, identifiant);
                return;
            }
            // Reached only once the deletion has been sent or queued, so a refused row stays in
            // the mirror.
            miroir->retirer(ressource.nom, {identifiant});
            if (resultat.envoye)
                ++envoyes;
            else
                ++differes;
        }
        if (differes == 0)
            Q_EMIT reseau(true, QString());
        else
            Q_EMIT reseau(false, QStringLiteral("gardé sur ce poste"));
        // The selection names rows that no longer exist, so it is emptied before the reload draws
        // the table and sets the buttons.
        courant.clear();
        courants.clear();
        recharger();
        const int n = envoyes + differes;
        // At least one target exists, since a current row is required above. Three rows sent give
        // "3 lignes supprimées."; a single one queued gives "Sans réseau : 1 suppression gardée
        // sur ce poste.".
        const QString s = n > 1 ? QStringLiteral("s") : QString();
        if (differes == 0)
            dire(QString::number(n) + QStringLiteral(" ligne") + s + QStringLiteral(" supprimée") + s + QLatin1Char('.'),
                 QStringLiteral("info"));
        else
            dire(QStringLiteral("Sans réseau : ") + QString::number(n) + QStringLiteral(" suppression") + s +
                     QStringLiteral(" gardée") + s + QStringLiteral(" sur ce poste."),
                 QStringLiteral("alerte"));
    });
}

}  // namespace ressource
