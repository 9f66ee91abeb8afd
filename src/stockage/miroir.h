// The school of one account, on this workstation: one table per resource holding each row as the
// server served it (JSON text) with the few columns needed to find it again; the queries of the
// screens (filters by school, year and JSON keys, order, cap, counts and sums); the projection of
// a pupil row onto a school year; the bookkeeping of the pulls; and the account's partition.
#pragma once

#include "socle/json.h"
#include "stockage/base.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace miroir {

// The most rows a resource list screen draws at once.
inline constexpr int MAX_LIGNES = 5000;

// The JSON keys indexed per resource, besides the school and the year.
struct IndexJson {
    std::string_view ressource;
    std::array<std::string_view, 2> cles;  // an empty second key when there is one
};
inline constexpr std::array<IndexJson, 8> INDEX_JSON = {{
    {"notes", {"eleve", "evaluation"}},
    {"inscriptions", {"eleve", "classe"}},
    {"encaissements", {"inscription", ""}},
    {"absences", {"eleve", ""}},
    {"eleves", {"classe", ""}},
    {"evaluations", {"classe", ""}},
    {"seances", {"classe", ""}},
    {"retards", {"eleve", ""}},
}};

// The catalogue's sort key of the resources listed in bulk.
struct CleDeTri {
    std::string_view ressource;
    std::string_view cle;
};
inline constexpr std::array<CleDeTri, 1> CLES_DE_TRI = {{{"eleves", "nom"}}};
// Besides the school, each resource table keeps in plain columns, named "j_" and the key, the
// top-level values the queries filter and sort on: the year ("annee_scolaire"), the keys of
// INDEX_JSON and the sort key above. They are taken from the row once, when it is written, and
// hold exactly what json_extract(charge, '$.<key>') gives, so that a query may use either.
inline constexpr std::string_view COLONNE_ANNEE = "j_annee_scolaire";
// Every resource table also keeps the account as a small number (`n_compte`, given once per
// account key by the table `numeros_de_compte` and never taken back): the unique key of a row is
// (n_compte, id) and every index begins with it, so that the indexes stay small and quick to
// write. The account key itself stays in `compte`.
inline constexpr std::string_view COLONNE_COMPTE = "n_compte";

// The rows of the tables the search across the school reads (`recherche::CIBLES`) each have their
// search text (`recherche::texte_de_recherche`) in a table of their own, named by this prefix and
// the table's name, keyed by the row's rowid. The mirror writes it in the same statement block as
// the row; the base itself takes it away when the row is deleted or its JSON changed by a writer
// that keeps no texts (an older workstation), and `Miroir::textes` makes those missing again.
inline constexpr std::string_view PREFIXE_TEXTES = "recherche_";

// The resources whose rows carry a position, with their latitude and longitude keys.
struct Position {
    std::string_view ressource;
    std::string_view latitude;
    std::string_view longitude;
};
inline constexpr std::array<Position, 2> POSITIONS = {{
    {"seances", "latitude_debut", "longitude_debut"},
    {"ecoles", "latitude", "longitude"},
}};

// A row without a school or a year of its own may name several, which each resource table keeps
// in two plain columns written with the row, so that no filter ever opens the row's JSON:
// - the schools (COLONNE_ECOLES): the texts of `ecoles` (a list, or one text) when the row has
//   that key, null when it has not (the row is then of every school); a row of one school whose
//   non-empty `ecoles` names others too (a family whose children were in several schools) keeps
//   no school column: its own joins the list, and it is of each school listed;
// - the years (COLONNE_ANNEES): the texts of a non-empty `annees_scolaires` list and the keys of
//   a non-empty `par_annee` object (a pupil's class of each year: the only way a pupil row of a
//   large school's server names its years), null when the row names none (it is of every year).
//   A row with a year of its own lists only the years of its `par_annee` whose entry names that
//   year as its `annee_scolaire` (a pupil enrolled into a year to come while his own runs: he is
//   in both years' lists; an entry of his history names no year, and lists nothing); a row
//   without `par_annee` lists the other years of an `annees_scolaires` list that names its own
//   year too (a payment of a closed year's debt received in the open year is of both); a list
//   without its own year lists nothing.
// Each list is written as its texts each followed and preceded by LISTE_SEPARATEUR; FONCTION_DANS
// (mirevo_dans(list, text...)) tells whether any of the texts is in it.
inline constexpr std::string_view COLONNE_ECOLES = "l_ecoles";
inline constexpr std::string_view COLONNE_ANNEES = "l_annees";
inline constexpr char LISTE_SEPARATEUR = '\x1f';
inline constexpr const char* FONCTION_DANS = "mirevo_dans";
// Each of the school and year conditions in two parts, for queries made of disjoint parts that each
// follow an index: the row's own column, then the rows without it (the school bound once; the
// years once, {marques} standing for one "?" per year).
inline constexpr std::string_view ECOLE_PAR_LA_COLONNE = "ecole_id = ?";
inline constexpr std::string_view ECOLE_PAR_LA_LIGNE =
    "ecole_id IS NULL AND (l_ecoles IS NULL OR mirevo_dans(l_ecoles, ?))";
inline constexpr std::string_view ANNEE_PAR_LA_COLONNE = "j_annee_scolaire IN ({marques})";
inline constexpr std::string_view ANNEE_PAR_LA_LIGNE =
    "j_annee_scolaire IS NULL AND (l_annees IS NULL OR mirevo_dans(l_annees, {marques}))";
// A third part for the resources without a years' side table: the rows of a year of their own
// that list other years too (a closed year's debt received in the open one, its
// `annees_scolaires` naming both), found by an index of those rows only (the years bound twice).
inline constexpr std::string_view ANNEE_D_AUTRES_ANNEES =
    "j_annee_scolaire IS NOT NULL AND l_annees IS NOT NULL AND j_annee_scolaire NOT IN ({marques}) AND "
    "mirevo_dans(l_annees, {marques})";
inline constexpr std::string_view LIGNES_D_AUTRES_ANNEES = "j_annee_scolaire IS NOT NULL AND l_annees IS NOT NULL";
// The resources whose rows may be of a year of their own and of others (payments), which read
// that third part and keep its index.
inline constexpr std::array<std::string_view, 1> DE_PLUSIEURS_ANNEES = {"encaissements"};
// The whole school condition (the school bound twice) and the whole year condition (the years
// bound twice): the two parts joined.
inline const std::string FILTRE_ECOLE =
    "(" + std::string(ECOLE_PAR_LA_COLONNE) + " OR (" + std::string(ECOLE_PAR_LA_LIGNE) + "))";
inline const std::string FILTRE_ANNEE =
    "(" + std::string(ANNEE_PAR_LA_COLONNE) + " OR (" + std::string(ANNEE_PAR_LA_LIGNE) + "))";
// `modele` with each {marques} replaced by `n` "?" separated by ", ".
std::string avec_marques(std::string_view modele, size_t n);
// A row of these resources without a year column of its own has one row per year it names in
// a side table named by this prefix and the table's name (WITHOUT ROWID, keyed by the row's rowid
// and the year): (rid, n_compte, n_annee, n_ecole, l_ecoles, n_propre), the year and the school by
// their numbers in NUMEROS_ANNEES_ECOLES (0 standing for a row of every year, a null school for a
// row without one); a row with a year column has one for each other year of its list, its own
// year's number in n_propre (null for the others), which a read of its own year leaves to the
// column. A covering index on (n_compte, n_annee, n_ecole, l_ecoles, n_propre). Triggers of the
// resource table keep it (with SQLite's own functions only, so that any writer keeps it), and a
// base made before it gets it written from its rows at its first use. A year's count then reads
// that index alone, comparing small numbers rather than identifiers.
inline constexpr std::string_view PREFIXE_ANNEES = "annees_";
// The numbers of the year and school texts the side tables name: (numero, texte), never taken back.
inline constexpr std::string_view NUMEROS_ANNEES_ECOLES = "numeros_annees_ecoles";
// Resources whose rows carry `par_annee`, and the filter keys also matched in every year of it.
inline constexpr std::array<std::string_view, 1> AVEC_PAR_ANNEE = {"eleves"};
inline constexpr std::array<std::string_view, 1> CLES_PAR_ANNEE = {"classe"};
// Keys that sort in a fixed order rather than as texts.
inline constexpr std::array<std::string_view, 7> ORDRE_DES_JOURS = {"lundi",    "mardi",  "mercredi", "jeudi",
                                                                    "vendredi", "samedi", "dimanche"};

// ---- name guards: only these names, or the fixed tables above, ever enter SQL text ----

// "r_" followed by the resource name lower-cased, every character other than a letter or a
// digit (of any script) replaced by "_". Never refuses.
QString nom_table(const QString& ressource);
// True when `nom` begins with "r_" and holds only letters, digits and "_".
bool nom_sur(const QString& nom);
// `cle` without any character other than a letter, a digit, "_" or ".".
QString cle_sure(const QString& cle);

// ---- breathing callback, decoding of stored rows ----

// Installs, for the whole process, the function called every 500 decoded rows so that the window
// can repaint during a long read. It must return at once when it has nothing to do and be safe to
// call from any thread. An empty function removes it.
void poser_la_respiration(std::function<void()> fonction);
// Decodes stored JSON texts into rows, in order, calling the breathing function before the
// 500th, 1000th... row. A text that is not JSON throws the decoder's error.
std::vector<Json> relire(const std::vector<std::string>& charges);

// ---- projection of a row onto a school year ----

// Lays the values of the first year of `annees` found in the row's `par_annee` over the row,
// keeping today's class under `classe_courante` and `classe_nom_courante`; the year shown goes
// into `annee_projetee`. Unchanged when no such year is found. Among the years asked, the one
// whose entry holds the row's class of today comes first (a pupil moved to another school of the
// group, both schools' years of one label viewed).
Json& projeter_l_annee(Json& ligne, const QStringList& annees);
// The row as it was in the first year of `par_annee` in which the pupil was in `classe`;
// unchanged when that is his class today or no year holds it.
Json& projeter_la_classe(Json& ligne, const QString& classe);
// The row's school: the text of the first non-empty of `ecole` and `ecole_id`.
std::optional<QString> ecole_de(const Json& ligne);

// ---- results ----

struct Somme {
    double somme = 0.0;
    long long n = 0;
};

// One combination of values of the keys grouped (`Miroir::grouper`) and its number of rows: each
// value as its text (empty for none), and whether a filter asking that text by `meme_texte`
// finds it (a decimal number, a negative or too long a whole number is not found by its text).
struct Groupe {
    std::vector<QString> textes;
    std::vector<bool> trouves;
    long long n = 0;
};

struct EtatTirage {
    QString compte;
    QString ressource;
    QString reprise;
    QString horodatage;
    long long generation = 0;
    int complet = 0;
    int tours = 1;
};

struct EtatInstantane {
    QString compte;
    QString ressource;
    QString apres;
    QString horodatage;
    long long generation = 0;
};

// A row taken apart for storing: what the columns of its table receive. Made once per row by
// `preparer`, on any thread, so that the thread that writes only binds and steps.
struct LignePreparee {
    std::string id;
    std::optional<std::string> ecole;
    std::string mise_a_jour;
    std::string charge;                                 // the row as JSON text, exactly as `poser` stores it
    std::vector<Json> cles;                             // the key columns' values, in their order (null when absent)
    bool par_sqlite = false;                            // the key columns are left to SQLite's own reading of `charge`
    std::optional<std::pair<double, double>> position;  // longitude and latitude, when usable
    std::optional<std::string> texte;                   // the search text, for a table the search reads
    std::optional<std::string> ecoles, annees;          // the lists of COLONNE_ECOLES and COLONNE_ANNEES
};

// The rows of `lignes` (a JSON array: anything else gives none) that `poser` would store, in
// order: objects with a usable `id`. Uses no connection: safe on any thread.
std::vector<LignePreparee> preparer(const QString& ressource, const Json& lignes);

// The key of a filter value asked by its text form, and such a value: a key that one server
// writes as a number and another as its text (a parent row's identifier) matches either way.
inline constexpr const char* MEME_TEXTE = "$meme_texte";
Json meme_texte(const Json& valeur);

// "L'école d'un compte, sur ce poste." One object per thread: its connection serves only the
// thread that opened it.
// An account's rows emptied on a thread of its own (`effacement::Effacement`): from the moment
// the emptying is announced until it has ended, whoever opens that account's mirror (any thread
// but the one that empties it) waits in the constructor, so that nothing reads rows being deleted
// nor writes rows that the emptying would then delete. `dossier` as the constructor takes it.
void annoncer_l_effacement(const QString& dossier, const QString& compte);
// Called by the emptying thread, before it opens the mirror: it does not wait for itself.
void prendre_l_effacement(const QString& dossier, const QString& compte);
// The end of an announced emptying (run, failed or never started): the waiting openings go on.
void finir_l_effacement(const QString& dossier, const QString& compte);

class Miroir {
public:
    explicit Miroir(const QString& dossier, const QString& compte = {});

    const QString& dossier() const { return dossier_; }
    const QString& chemin() const { return chemin_; }
    const QString& compte() const { return compte_; }
    // True when SpatiaLite is loaded on this mirror's connection.
    bool geo() const { return geo_; }
    base::Connexion& connexion() { return connexion_; }
    // The account's number in the resource tables (`n_compte`).
    long long numero_du_compte() const { return numero_; }

    // The resource's table, created and indexed first when this object has not prepared it yet.
    QString table(const QString& ressource);

    // Runs `corps` as one transaction ("BEGIN IMMEDIATE"); blocks nest, only the outermost
    // commits, and a failure anywhere undoes the outermost block.
    template <class F> decltype(auto) transaction(F&& corps) { return connexion_.transaction(std::forward<F>(corps)); }

    // The table of the search texts of the resource's rows (every account's), "" when the search
    // does not read the resource. The texts are complete on return: those missing (rows written
    // by a writer that keeps none, an older base) or made in another form are made first, once.
    QString textes(const QString& ressource);
    // A mark of the state of those texts, drawn again by every write of them (by any connection):
    // a reader holding the texts of an equal mark holds what the base holds, rows deleted since
    // aside (they are no longer found in the table of rows).
    long long version_des_textes(const QString& ressource);

    // ---- first fill ----
    // When the resource's table holds no row at all (of any account: the tables are shared), drops
    // its indexes, its unique key (account, id) included, so that a first fill only appends rows;
    // true when it did. Until `retablir_les_index`, this object keeps in memory where each row
    // it stored went, so that a row written twice is still stored once. `retablir_les_index`
    // builds them again, once, over every row (the fill's end, a cut, a stop). Should neither
    // come (a crash), the next mirror object to use the table builds them at its first use, as it
    // does for any index missing, keeping of any identifier stored twice the row stored last.
    // Another connection that writes into the table meanwhile builds them first.
    bool differer_les_index(const QString& ressource);
    void retablir_les_index(const QString& ressource);

    // ---- rows ----
    std::optional<Json> lire(const QString& ressource, const QString& identifiant);
    // Stores or replaces rows (JSON objects with a usable `id`; the others are skipped). Returns
    // the number of rows written.
    int poser(const QString& ressource, const std::vector<Json>& lignes, bool local = false,
              std::optional<long long> generation = std::nullopt);
    // The same for a JSON array of rows (anything else writes nothing).
    int poser(const QString& ressource, const Json& lignes, bool local = false,
              std::optional<long long> generation = std::nullopt);
    // The same for rows already prepared (`preparer`).
    int poser_preparees(const QString& ressource, const std::vector<LignePreparee>& lignes, bool local = false,
                        std::optional<long long> generation = std::nullopt);
    Json modifier_localement(const QString& ressource, const QString& identifiant, const Json& changements);
    int retirer(const QString& ressource, const QStringList& identifiants);
    int purger_non_revus(const QString& ressource, long long generation, const QSet<QString>& proteges = {});

    // ---- queries ----
    // `filtre`: null or a JSON object of key → scalar value, in order; a value made by
    // `meme_texte` matches by its text form (42 and "42" alike). `annees`: the identifiers
    // of the viewed year (empty: every year). `limite`: none or negative for no cap.
    std::vector<Json> lister(const QString& ressource, const QString& ecole = {}, const Json& filtre = Json(),
                             const QString& ordre = {}, std::optional<long long> limite = std::nullopt,
                             const QStringList& annees = {});
    long long compter(const QString& ressource, const QString& ecole = {}, const Json& filtre = Json(),
                      const QStringList& annees = {});
    std::map<QString, Somme> sommer(const QString& ressource, const QString& cle, const QString& par = {},
                                    const QString& ecole = {}, const Json& filtre = Json(),
                                    const QStringList& annees = {});
    // The same sums without the rows whose top-level `ecartee` holds one of `valeurs` (compared
    // exactly, as a filter compares; a row without that key is kept): the rows are read once,
    // whatever the number of values left out.
    std::map<QString, Somme> sommer_hors(const QString& ressource, const QString& cle, const QString& par,
                                         const QString& ecartee, const QStringList& valeurs, const QString& ecole = {},
                                         const Json& filtre = Json(), const QStringList& annees = {});
    // The combinations of the values of `cles` among the rows the conditions keep, each once with
    // its number of rows, in one reading of the rows: what `sommer` gives key by key.
    std::vector<Groupe> grouper(const QString& ressource, const QStringList& cles, const QString& ecole = {},
                                const Json& filtre = Json(), const QStringList& annees = {});
    std::vector<Json> locaux(const QString& ressource);
    // A mark of the account's rows of the resource as stored (each one's identifier, text and
    // local flag, by identifier), read without decoding any: equal marks, equal rows.
    QByteArray empreinte(const QString& ressource);
    std::optional<long long> distance_m(const Json& lat1, const Json& lon1, const Json& lat2, const Json& lon2);

    // ---- bookkeeping of the pulls ----
    QString depuis(const QString& ressource);
    void noter_depuis(const QString& ressource, const QString& instant);
    void oublier_depuis(const QString& ressource);
    QStringList ressources_tirees();
    std::optional<EtatTirage> etat_tirage(const QString& ressource);
    void noter_tirage(const QString& ressource, const QString& reprise, const QString& horodatage,
                      std::optional<long long> generation, bool complet, int tours);
    void effacer_tirage(const QString& ressource);
    std::optional<EtatInstantane> etat_instantane();
    void noter_instantane(const QString& ressource, const QString& apres, const QString& horodatage,
                          long long generation);
    void effacer_instantane();
    long long revision_tiree();
    void noter_revision(long long revision);
    void oublier_les_horodatages();
    void poser_profil(const Json& moi);
    std::optional<Json> profil();
    // A resource the server refused to read to this account (403): held as complete, and asked
    // no more, while the account's rights in its profile (`acces_total`, `droits_effectifs` of
    // /moi/) stay those of the refusal; other rights make it a resource to load again.
    void noter_refus(const QString& ressource);
    // The resources refused under the profile's present rights.
    QSet<QString> refusees();

    // ---- the account as a whole ----
    // Every resource table of the base (safe names only), in the catalogue's order.
    QStringList tables_de_ressources();
    // Erases everything the account put in the mirror; other accounts' rows stay.
    void vider();
    // Moves, once, the rows of the older key `ancien` to this account's key, only when this key
    // has no `profil` and no `synchro` row yet; a colliding row stays under `ancien`.
    void migrer_compte(const QString& ancien);
    void fermer();
    // Closes without folding the log back into the file (see `FileDattente::fermer_sans_replier`).
    void fermer_sans_replier();

private:
    // The conditions as disjoint parts whose union is the whole selection: the row of a school and
    // year found by the columns, and the rarer rows that name them in their JSON. Each part can
    // then follow an index on its own (an OR across the two would read every candidate row).
    struct Conditions {
        struct Partie {
            std::string sql;
            std::vector<Json> parametres;
            // A part whose count is read from the years' side table alone: the count of each of
            // its years (every year first; its table named "s"), which sum to it when at most one
            // of the years viewed has rows there, and those years; empty for the others.
            std::vector<std::pair<std::string, std::vector<Json>>> par_annee;
            std::vector<Json> annees;
        };
        std::vector<Partie> parties;
        // The parts' parameters, in the parts' order.
        std::vector<Json> tous_les_parametres() const;
    };
    Conditions conditions(const QString& ecole, const Json& filtre, const QStringList& annees,
                          const QString& ressource) const;
    void colonne_geometrique(const std::string& table);
    bool cle_presente(const std::string& table);
    void creer_la_cle(const std::string& table, const std::string& definition);
    // The lists of COLONNE_ECOLES and COLONNE_ANNEES (added when missing) written from every row.
    void ecrire_les_listes(const std::string& table);
    void completer_les_textes(const std::string& table, const std::string& textes, bool tous);
    // The rights of the stored profile as one text ("" without profile).
    std::string droits_du_profil();

    QString dossier_;
    QString chemin_;
    QString compte_;
    std::string compte_utf8_;
    base::Connexion connexion_;
    long long numero_ = 0;  // the account's number in the resource tables
    bool geo_ = false;
    QSet<QString> tables_;
    // Per table: the catalogue's version when its unique key was last looked for, and whether it
    // was there.
    std::map<std::string, std::pair<long long, bool>> cles_vues_;
    // A table this object fills without its unique key: each identifier stored, and its rowid;
    // and the one generation every row went in with as not local (none yet), unless `melee`.
    struct SansCle {
        std::unordered_map<std::string, long long> rangees;
        std::optional<long long> generation;
        bool melee = false;
    };
    std::map<std::string, SansCle> sans_cle_;
};

}  // namespace miroir
