// The catalogue of the resources the workstation knows how to draw with the four verbs (list,
// create, modify, delete): for each, the columns of its table, the fields of its form, the
// decisions that can be taken on a row or on the whole list, its documents, its overview charts,
// its rail group and the rights that show or hide its buttons.
//
// The server decides what it serves and what it accepts; the catalogue decides only what the
// workstation draws. Its rights avoid showing a button to someone the server would refuse: where
// they differ from the server's, the workstation shows one button too many, never a right more.
//
// Everything here is immutable data, built once on first use, and plain functions over it; no
// GUI toolkit, no network, no base.
#pragma once

#include "socle/json.h"
#include "socle/monnaie.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace miroir {
class Miroir;
}

namespace ressources {

using Paire = std::pair<QString, QString>;  // (code, label), (key, header), (key, label)
using Paires = QList<Paire>;

// The person's effective rights, or none when the instance does not tell them.
using Droits = std::optional<QStringList>;

// A default value computed each time a creation form opens, from the day.
enum class Calcul {
    aucun,
    libelle_annee,  // "2025-2026": the school year that is running
    debut_annee,    // "2025-10-01": 1 October of that year
    fin_annee,      // "2026-06-30": 30 June of the following year
};

// One field of a resource's form, or of the small form an action asks for. Kinds (`type`):
// texte, texte_long, markdown, entier, decimal, date, date_facultative, heure, bool, choix, ref,
// refs, photo.
struct Champ {
    QString cle{};
    QString libelle{};
    QString type = QStringLiteral("texte");
    bool requis = false;
    Paires choix{};                               // choices of a `choix`, codes of a `refs` without `ref`
    QString ref{};                                // resource the rows of a `ref` or `refs` come from
    QString ref_libelle = QStringLiteral("nom");  // key naming a referenced row in the list
    QString ref_filtre{};                         // named restriction: cycles_de_l_ecole
    QString ref_cle = QStringLiteral("id");       // key of the referenced row stored in the field
    bool lecture_seule = false;                   // shown, never edited, never sent
    bool creation_seule = false;                  // set at creation, not sent on a modification
    Json defaut{};                                // value of a new row; null: none
    Calcul defaut_calcule = Calcul::aucun;        // or a value computed from the day
    int decimales = 2;                            // digits of a `decimal`
    QString choix_filtre{};                       // named bound of the choices: modes_paiement

    // The value a new row starts with: the computed default for that day (today when null),
    // else `defaut`.
    Json valeur_initiale(QDate aujourdhui = {}) const;
};

// A decision on a row (validate, reject, cancel...) or on the whole list: a gesture whose rule
// the server carries, at `url` (relative to the API root; `{id}` stands for the chosen row).
struct Action {
    QString libelle{};
    QString url{};
    std::vector<std::pair<QString, Json>> corps{};  // fixed values of the body
    QStringList droits{};                           // one of them is needed; empty: anyone
    QString champ{};                                // key of a text asked before sending
    QString champ_libelle{};                        // and its question
    QString methode = QStringLiteral("POST");
    QString role{};                            // "", principal, danger
    QList<Champ> champs{};                     // a small form asked before sending
    QString portee = QStringLiteral("ligne");  // ligne: on the chosen row; liste: on the list
    QString cle_des_lignes{};                  // key of the answer holding the rows returned
    Paires retour{};                           // values of the answer quoted after success
    bool demande_l_ecole = false;              // its form asks the school first (a move to another school)

    bool permise_a(const Droits& personne) const;
    bool sur_la_liste() const { return portee == QLatin1String("liste"); }
};

// One chart of a resource's overview. `serie` names the chart series that counts it; the series
// module resolves the name.
struct Graphe {
    QString genre{};
    QString titre{};
    QString serie{};
    QStringList filtre{};    // columns a click on a category filters
    QString filtre_serie{};  // column a click on a stacked series filters in addition
    QString mode{};          // detail, eleve, or "" for both groupings of the table
};

// A column the server sends besides the row's own values (`eleve_nom`, `type_libelle`), with
// where it comes from, so that a server of this catalogue can fill it:
// - reference: the value of `champ` in the row of `ref` whose `ref_cle` equals the row's `source`;
// - choix: the label of the row's `source` code among the choices of that field of the form;
// - serveur: computed by the server (counts, statuses, times...), `source` only a hint.
struct Affichage {
    enum class Origine { reference, choix, serveur };

    QString cle{};
    Origine origine = Origine::serveur;
    QString source{};
    QString ref{};
    QString champ{};
    QString ref_cle = QStringLiteral("id");

    static Affichage reference(QString cle, QString source, QString ref, QString champ = QStringLiteral("nom"),
                               QString ref_cle = QStringLiteral("id"));
    static Affichage choix(QString cle, QString source);
    static Affichage serveur(QString cle, QString source = {});
};

// What one row of a list is called: a noun in the singular and its gender.
struct Singulier {
    QString nom{};
    bool feminin = false;
};

// One catalogue entry.
struct Ressource {
    QString nom{};          // name on the instance: /ressources/<nom>/, and in the mirror
    QString titre{};        // title of the screen and of the menu entry
    QString description{};  // what the list holds, carried into the menu entry
    QString icone{};        // pictogram of the icon set
    QString groupe{};       // rail group: scolarite, systeme, finances
    Paires colonnes{};      // (key, header) of the table, in order
    QList<Champ> champs{};  // fields of the form; empty: no form
    QStringList droits_lecture{};
    QStringList droits_ecriture{};
    QString ordre{};                               // "-date", "classe_nom,jour,heure_debut"
    QString libelle_ligne = QStringLiteral("id");  // key naming a row
    bool suppression = true;
    bool modification = true;
    bool import_csv = false;
    QString formulaire_special{};  // creneau, ecriture, modele_document
    bool carte = false;
    bool lecture_seule = false;  // no creation, modification, deletion; actions stay
    bool creation = true;
    QString url_creation{};  // when creation is not at the resource's own address
    bool carnet = false;     // a new row takes the next number of the receipt book
    QList<Action> actions{};
    bool par_ecole = true;
    QString pdf{};                  // a row's document, `{id}` for its identifier
    QString fiche{};                // record window: eleve, classe, or a described kind
    QString pdf_groupe{};           // a group's document, `{key}` filled from the chosen row
    QString pdf_groupe_libelle{};   // its button
    int revision_ecriture = 0;      // lowest API revision that can write it; 0: none
    QList<Affichage> affichages{};  // the display columns the server sends
    // Rights that open a row's record, read only, without the list: the server serves them the
    // rows of their own teaching only (a teacher and the pupils of his classes).
    QStringList droits_fiche{};

    // "r:" followed by the name: the code of its menu entry, never a server's section code.
    QString code() const { return QStringLiteral("r:") + nom; }
    bool lisible_par(const Droits& personne) const;
    // Whether the menu offers its list to `personne`: readable, and for a list anyone may read,
    // held by one of the rights of CADRE.
    bool offerte_a(const Droits& personne) const;
    // Whether its record window opens for `personne`: with the reading rights, or with one of
    // `droits_fiche` (then read only: no change, no deletion, no payment offered).
    bool fiche_lisible_par(const Droits& personne) const;
    bool modifiable_par(const Droits& personne) const;
    // Whether the instance can write it: `revision` is the revision the capabilities declare,
    // none when there are no capabilities. An unknown revision (0 or less) withholds nothing.
    bool ecriture_servie(std::optional<long long> revision) const;
    // The same from a capabilities record (anything with a `revision`), or none.
    template <class Capacites> bool ecriture_servie(const Capacites* capacites) const {
        return capacites ? ecriture_servie(std::optional<long long>(capacites->revision))
                         : ecriture_servie(std::optional<long long>());
    }

    // The charts of its overview (empty: none), and whether the overview starts unfolded.
    const QList<Graphe>& graphiques() const;
    bool graphiques_ouverts() const;

    // What one of its rows is called (an empty noun when the catalogue does not say).
    const Singulier& singulier() const;
    // The title of a new row's form: « Nouvel encaissement », « Nouvelle famille »; its title
    // when the catalogue does not say (an action's own form).
    QString titre_nouveau() const;
    // « Aucun encaissement », « Aucune famille »; « Aucune ligne » when the catalogue does not say.
    QString aucun() const;

    const Champ* champ(QStringView cle) const;
    const Affichage* affichage(QStringView cle) const;
    const Action* action(QStringView libelle) const;
};

// Rights sets (the rights of /moi/: vie_scolaire, scolarite, direction, familles,
// compta_saisie, compta_recouvrement, compta_resultats).
inline const QStringList VIE_SCOLAIRE = {QStringLiteral("vie_scolaire"), QStringLiteral("scolarite")};
inline const QStringList SCOLARITE = {QStringLiteral("scolarite")};
inline const QStringList DIRECTION = {QStringLiteral("direction")};
inline const QStringList SYLLABUS = {QStringLiteral("direction"), QStringLiteral("vie_scolaire")};
inline const QStringList COMPTA = {QStringLiteral("compta_saisie"), QStringLiteral("compta_recouvrement"),
                                   QStringLiteral("compta_resultats")};
inline const QStringList SAISIE = {QStringLiteral("compta_saisie"), QStringLiteral("compta_resultats")};
inline const QStringList RESULTATS = {QStringLiteral("compta_resultats")};
inline const QStringList PAIE = {QStringLiteral("direction"), QStringLiteral("compta_resultats")};
// The rights of those who run the school: a list anyone may read (the school's frame: rooms,
// years, subjects…) is offered in the menu to them, not to an account of the families' right alone.
inline const QStringList CADRE = {QStringLiteral("direction"),           QStringLiteral("scolarite"),
                                  QStringLiteral("vie_scolaire"),        QStringLiteral("compta_saisie"),
                                  QStringLiteral("compta_recouvrement"), QStringLiteral("compta_resultats")};

// Choice lists, in the order proposed.
inline const Paires MODES_PAIEMENT = monnaie::TOUS_LES_MODES;
inline const Paires PAYS = [] {
    Paires pays{};
    for (const char* nom : {"Mali", "Sénégal", "Côte d'Ivoire", "Burkina Faso", "Niger", "Guinée", "Guinée-Bissau",
                            "Togo", "Bénin", "Mauritanie", "Cameroun", "Tchad", "Gabon", "Congo", "Centrafrique",
                            "Guinée équatoriale", "RD Congo", "France"})
        pays.append({QString::fromUtf8(nom), QString::fromUtf8(nom)});
    return pays;
}();
inline const Paires MODELES_DE_CYCLES = {
    {QStringLiteral("mali"), QStringLiteral("Mali — fondamental, lycée, professionnel")},
    {QStringLiteral("france"), QStringLiteral("France — maternelle, élémentaire, collège, lycée")},
    {QStringLiteral("generique"), QStringLiteral("Générique — primaire, secondaire")},
    {QStringLiteral("senegal"), QStringLiteral("Sénégal — préscolaire, élémentaire, moyen, secondaire")},
    {QStringLiteral("cote_d_ivoire"), QStringLiteral("Côte d'Ivoire — préscolaire, primaire, collège, lycée")},
};
inline const Paires NATURES_RUBRIQUE = {
    {QStringLiteral("gain"), QStringLiteral("Gain (ajouté au brut)")},
    {QStringLiteral("cotisation"), QStringLiteral("Cotisation ou taxe (salariale et/ou patronale)")},
    {QStringLiteral("impot"), QStringLiteral("Impôt sur le revenu (barème)")},
};
inline const Paires ASSIETTES_RUBRIQUE = {
    {QStringLiteral("brut"), QStringLiteral("Brut")},
    {QStringLiteral("brut_plafonne"), QStringLiteral("Brut plafonné")},
    {QStringLiteral("imposable"), QStringLiteral("Brut imposable")},
    {QStringLiteral("net_imposable"), QStringLiteral("Net imposable")},
    {QStringLiteral("fixe"), QStringLiteral("Montant fixe")},
    {QStringLiteral("salaire_base"), QStringLiteral("Salaire de base")},
};
inline const Paires ARRONDIS_RUBRIQUE = {
    {QStringLiteral("franc"), QStringLiteral("Au franc le plus proche")},
    {QStringLiteral("franc_inferieur"), QStringLiteral("Au franc inférieur")},
    {QStringLiteral("franc_superieur"), QStringLiteral("Au franc supérieur")},
    {QStringLiteral("dizaine_inferieure"), QStringLiteral("À la dizaine inférieure")},
    {QStringLiteral("centaine_inferieure"), QStringLiteral("À la centaine inférieure")},
};
inline const Paires FAMILLE_RUBRIQUE = {
    {QStringLiteral("aucune"), QStringLiteral("Aucune")},
    {QStringLiteral("quotient"), QStringLiteral("Quotient familial")},
    {QStringLiteral("reduction_taux"), QStringLiteral("Réduction en % selon les parts")},
    {QStringLiteral("reduction_montant"), QStringLiteral("Réduction en montant selon les parts")},
};
inline const Paires SITUATIONS_FAMILIALES = {
    {QStringLiteral("celibataire"), QStringLiteral("Célibataire")},
    {QStringLiteral("marie"), QStringLiteral("Marié(e)")},
    {QStringLiteral("divorce"), QStringLiteral("Divorcé(e)")},
    {QStringLiteral("veuf"), QStringLiteral("Veuf, veuve")},
};
inline const Paires MESURES_LMD = {
    {QStringLiteral("moyenne"), QStringLiteral("Moyenne sur 20")},
    {QStringLiteral("note_min_enfant"), QStringLiteral("Plus basse note des enfants")},
    {QStringLiteral("credits_acquis"), QStringLiteral("Crédits acquis")},
    {QStringLiteral("part_credits_acquis"), QStringLiteral("Part des crédits acquis (%)")},
    {QStringLiteral("enfants_valides"), QStringLiteral("Enfants validés")},
    {QStringLiteral("part_enfants_valides"), QStringLiteral("Part des enfants validés (%)")},
    {QStringLiteral("enfants_eliminatoires"), QStringLiteral("Enfants sous la note éliminatoire")},
    {QStringLiteral("part_zeros"), QStringLiteral("Part des éléments notés zéro (%)")},
};
inline const Paires COMPARATEURS_LMD = {
    {QStringLiteral(">="), QStringLiteral("≥")}, {QStringLiteral(">"), QStringLiteral(">")},
    {QStringLiteral("<="), QStringLiteral("≤")}, {QStringLiteral("<"), QStringLiteral("<")},
    {QStringLiteral("=="), QStringLiteral("=")},
};

// Referenced lists the instance serves that have no entry and no screen; a form offers their
// rows by their `libelle`.
inline const QStringList LISTES_SANS_ENTREE = {
    QStringLiteral("lmd-types-composante"), QStringLiteral("lmd-grades"),     QStringLiteral("lmd-diplomes"),
    QStringLiteral("lmd-types-noeud"),      QStringLiteral("lmd-natures-ue"), QStringLiteral("lmd-categories-ue"),
    QStringLiteral("lmd-types-resultat"),
};

// The entries in catalogue order, and by name.
const QList<Ressource>& CATALOGUE();
const QHash<QString, const Ressource*>& PAR_NOM();
// The entry of that name, or none.
const Ressource* trouver(QStringView nom);

// Resource name to its charts in display order; the resources whose overview starts folded.
// Building the charts fails (std::logic_error) on a chart whose series the product does not ship.
const QHash<QString, QList<Graphe>>& GRAPHES();
const QSet<QString>& GRAPHES_REPLIES();
// The names of the chart series the charts use, each once, in the order of the table: the series
// module resolves each of them.
QStringList noms_des_series();
// Whether the product ships a chart series of that name. The series sit above the catalogue, so
// they lay this test themselves; from then on the charts are checked when they are built (at
// once when they already are).
using SerieConnue = bool (*)(const QString& nom);
void poser_le_controle_des_series(SerieConnue connue);
// Fails (std::logic_error, a French sentence naming the chart) on the first chart whose series
// the laid test does not know; nothing is checked before a test is laid.
void verifier_les_series(const QHash<QString, QList<Graphe>>& graphes);

// What the workstation draws for this person on this instance: the served entries readable with
// `droits`, in catalogue order, each once. Served names the catalogue does not know are dropped.
QList<const Ressource*> disponibles(const QStringList& servies, const Droits& droits);

// The choices a field proposes at entry: the instance's payment modes for `modes_paiement`,
// otherwise its own `choix`.
Paires choix_proposes(const Champ& champ);

// The calendar year of the school start that is running on that day (today when null):
// September to December its own year, January to August the year before.
int rentree_en_cours(QDate aujourdhui = {});
// The defaults of the school-year fields of a new school.
QString defaut_libelle_annee(QDate aujourdhui = {});
QString defaut_debut_annee(QDate aujourdhui = {});
QString defaut_fin_annee(QDate aujourdhui = {});

// The required fields of the form that a creation body leaves without a value (absent, null,
// blank text or empty list), in form order. Read-only fields are not asked.
QStringList champs_manquants(const Ressource& ressource, const Json& corps);

// Fills the display columns of `ligne` (an object) that come from referenced rows or from choice
// labels. `lire(ressource, cle, valeur)` returns the referenced row whose `cle` equals `valeur`,
// or none. An empty reference or choice gives null, a code outside the choices shows as it is;
// computed columns are left to the caller, and a reference that finds no row is left as it is.
using LireReference =
    std::function<std::optional<Json>(const QString& ressource, const QString& cle, const Json& valeur)>;
void remplir_affichages(const Ressource& ressource, Json& ligne, const LireReference& lire);

// The budget columns the workstation computes from its mirror (`montant_consomme`, the expenses
// of the budget's school year, of its category for a share; `consommation`, the rate "85 %" or
// "—"). What the computation reads of the mirror: a row by id (none when absent), and every row
// of a resource for a school ("" for every school).
struct LectureMiroir {
    std::function<std::optional<Json>(const QString& ressource, const QString& identifiant)> lire;
    std::function<std::vector<Json>(const QString& ressource, const QString& ecole)> lister;
};

// The rows of `nom` with the computed columns added: `lignes` as given for any other resource,
// without a mirror or without rows; otherwise one row per row, in order, each either as it was
// (its school year unknown or without dates) or holding the two computed keys as well. Each
// year, parent budget and school's documents is read at most once per call. Errors of the mirror
// reach the caller.
std::vector<Json> completer(const QString& nom, std::vector<Json> lignes, const LectureMiroir* miroir);
// The same over the account's mirror.
std::vector<Json> completer(const QString& nom, std::vector<Json> lignes, miroir::Miroir* miroir);

}  // namespace ressources
