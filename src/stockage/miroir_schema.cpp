// The mirror's resource tables made or brought up to date: columns, indexes, statistics, search texts.
#include "stockage/miroir.h"

#include "stockage/geo.h"
#include "stockage/miroir_interne.h"
#include "stockage/recherche.h"

#include <sqlite3.h>

#include <algorithm>
#include <set>
#include <tuple>

namespace miroir {

using interne::CHANGER_LA_VERSION;
using interne::cles_en_colonnes;
using interne::colonne_de;
using interne::extraction;
using interne::index_de;
using interne::lire_ligne;
using interne::position_de;
using interne::utf8;

namespace {

// Planner statistics for a resource table that has none: the account column alone selects
// nearly every row, the school a part, the year (which belongs to one school) a smaller part,
// and the keys of INDEX_JSON a few rows. Without them SQLite would take any index on the account
// alone and read the whole account.
constexpr std::string_view STAT_CLE = "1000000 1000000 1";
constexpr std::string_view STAT_ECOLE = "1000000 1000000 40";
constexpr std::string_view STAT_ANNEE = "1000000 1000000 20";
constexpr std::string_view STAT_CLE_JSON = "1000000 1000000 8";
constexpr std::string_view STAT_AUTRES_ANNEES = "10 10 1";

// The table that gives each year and school text a side table names its number (0 is no text:
// a row of every year).
const std::string CREER_NUMEROS =
    "CREATE TABLE " + std::string(NUMEROS_ANNEES_ECOLES) + " (numero INTEGER PRIMARY KEY, texte TEXT NOT NULL UNIQUE)";

}  // namespace

QString Miroir::table(const QString& ressource) {
    const QString nom = nom_table(ressource);
    if (tables_.contains(nom)) return nom;
    const std::string t = utf8(nom);
    const std::string r = utf8(ressource);
    const std::vector<std::string_view> cles = cles_en_colonnes(r);
    // Each index with its plain columns after the account's number, and its planner statistics.
    struct Index {
        std::string nom;
        std::string colonnes;
        std::string_view stat;
        bool unique = false;
        std::string_view ou = {};  // a partial index: the rows it holds
    };
    // The year's index also holds the school and the catalogue's sort key: a list screen's
    // filter and order are then read from it alone, without the rows.
    // Both also hold the lists of the rows without a school or a year of their own, which the
    // conditions then read from the index too.
    std::string annee = std::string(COLONNE_ANNEE) + ", ecole_id";
    for (const auto& tri : CLES_DE_TRI) {
        if (tri.ressource == r) annee += ", " + colonne_de(tri.cle);
    }
    annee += ", " + std::string(COLONNE_ANNEES) + ", " + std::string(COLONNE_ECOLES);
    std::vector<Index> index = {{t + "_cle", "id", STAT_CLE, true},
                                {t + "_ecole", "ecole_id, " + std::string(COLONNE_ECOLES), STAT_ECOLE},
                                {t + "_annee", annee, STAT_ANNEE}};
    // The few rows of a year of their own that are of other years too.
    if (std::find(DE_PLUSIEURS_ANNEES.begin(), DE_PLUSIEURS_ANNEES.end(), r) != DE_PLUSIEURS_ANNEES.end())
        index.push_back(
            {t + "_autres_annees", std::string(COLONNE_ANNEES), STAT_AUTRES_ANNEES, false, LIGNES_D_AUTRES_ANNEES});
    if (const IndexJson* ci = index_de(r)) {
        for (const auto cle : ci->cles) {
            if (!cle.empty()) index.push_back({t + "_" + std::string(cle), colonne_de(cle), STAT_CLE_JSON});
        }
    }
    const bool position = geo_ && position_de(r);
    // The search texts of the table's rows, when the search reads it: their table, and the two
    // triggers by which the base takes a text away with its row, or when a writer that keeps no
    // texts changes the row's JSON.
    const recherche::Cible* cible = recherche::cible_de_la_table(nom);
    const std::string textes = cible ? std::string(PREFIXE_TEXTES) + t : std::string();
    const std::string regle = cible ? recherche::regle(*cible) : std::string();
    std::vector<std::pair<std::string, std::string>> declencheurs;
    if (cible) {
        declencheurs = {{textes + "_change", "CREATE TRIGGER " + textes + "_change AFTER UPDATE OF charge ON " + t +
                                                 " WHEN new.charge IS NOT old.charge BEGIN DELETE FROM " + textes +
                                                 " WHERE rid = new.rowid; END"},
                        {textes + "_retrait", "CREATE TRIGGER " + textes + "_retrait AFTER DELETE ON " + t +
                                                  " BEGIN DELETE FROM " + textes + " WHERE rid = old.rowid; END"}};
    }
    // The years' side table of a resource whose rows name their years by year (a pupil's
    // classes), its covering index, and the triggers of the resource table that keep it.
    const bool par_annee = std::find(AVEC_PAR_ANNEE.begin(), AVEC_PAR_ANNEE.end(), r) != AVEC_PAR_ANNEE.end();
    const std::string annees_t = par_annee ? std::string(PREFIXE_ANNEES) + t : std::string();
    std::vector<std::pair<std::string, std::string>> pieces_annees;  // on the side table
    std::string remplir_annees;                                      // from every row of the table
    if (par_annee) {
        const std::string numeros(NUMEROS_ANNEES_ECOLES);
        pieces_annees = {
            {annees_t,
             "CREATE TABLE " + annees_t +
                 " (rid INTEGER NOT NULL, n_compte INTEGER NOT NULL, n_annee INTEGER NOT NULL, "
                 "n_ecole INTEGER, l_ecoles TEXT, n_propre INTEGER, PRIMARY KEY (rid, n_annee)) WITHOUT ROWID"},
            {annees_t + "_lecture", "CREATE INDEX " + annees_t + "_lecture ON " + annees_t +
                                        " (n_compte, n_annee, n_ecole, l_ecoles, n_propre)"}};
        // The rows of one row `x` (new, or a row of the table): each year of its list (the list
        // made a JSON array by SQLite's own functions; a list it cannot read names no year), or 0
        // when it names none. A row with a year column of its own has one for each other year of
        // its list (a pupil enrolled into a year to come while his class's year runs), which
        // names its own year (`n_propre`), so that a read of its own year finds it by the column
        // once. The years and the school are written by their numbers, each text given one the
        // first time it is met.
        const auto annees_de = [&](const std::string& x, const std::string& depuis) {
            const std::string tableau = "'[\"' || replace(replace(replace(trim(" + x +
                                        ".l_annees, char(31)), '\\', '\\\\'), '\"', '\\\"'), char(31), "
                                        "'\",\"') || '\"]'";
            const std::string propre = "CAST(" + x + "." + std::string(COLONNE_ANNEE) + " AS TEXT)";
            const std::string chaque_annee = "json_each(CASE WHEN json_valid(" + tableau + ") THEN " + tableau +
                                             " ELSE '[]' END) AS j WHERE " + x + ".l_annees IS NOT NULL AND (" + x +
                                             "." + std::string(COLONNE_ANNEE) + " IS NULL OR j.value IS NOT " + propre +
                                             ")";
            const std::string sans_annee =
                " WHERE " + x + "." + std::string(COLONNE_ANNEE) + " IS NULL AND " + x + ".l_annees IS NULL";
            const std::string seule = depuis.empty() ? std::string() : " FROM " + depuis.substr(0, depuis.size() - 2);
            const std::string distincts = depuis.empty() ? "" : "DISTINCT ";
            const std::string numero_de = "(SELECT numero FROM " + numeros + " WHERE texte = ";
            const std::string colonnes =
                " (rid, n_compte, n_annee, n_ecole, l_ecoles, n_propre) SELECT " + x + ".rowid, " + x + ".n_compte, ";
            const std::string fin = ", " + numero_de + x + ".ecole_id), " + x + ".l_ecoles";
            return "INSERT OR IGNORE INTO " + numeros + " (texte) SELECT j.value FROM " + depuis + chaque_annee +
                   "; INSERT OR IGNORE INTO " + numeros + " (texte) SELECT " + distincts + x + ".ecole_id" + seule +
                   " WHERE " + x + ".ecole_id IS NOT NULL AND (" + x + "." + std::string(COLONNE_ANNEE) +
                   " IS NULL OR " + x + ".l_annees IS NOT NULL); " + "INSERT OR IGNORE INTO " + numeros +
                   " (texte) SELECT " + distincts + propre + seule + " WHERE " + x + "." + std::string(COLONNE_ANNEE) +
                   " IS NOT NULL AND " + x + ".l_annees IS NOT NULL; " + "INSERT OR IGNORE INTO " + annees_t +
                   colonnes + numero_de + "j.value)" + fin + ", " + numero_de + propre + ") FROM " + depuis +
                   chaque_annee + "; " + "INSERT OR IGNORE INTO " + annees_t + colonnes + "0" + fin + ", NULL" + seule +
                   sans_annee + ";";
        };
        std::string changees;
        for (const std::string_view c :
             {COLONNE_ANNEE, COLONNE_ANNEES, std::string_view("ecole_id"), COLONNE_ECOLES, COLONNE_COMPTE}) {
            changees +=
                std::string(changees.empty() ? "" : " OR ") + "old." + std::string(c) + " IS NOT new." + std::string(c);
        }
        declencheurs.push_back({annees_t + "_ajout", "CREATE TRIGGER " + annees_t + "_ajout AFTER INSERT ON " + t +
                                                         " BEGIN " + annees_de("new", "") + " END"});
        declencheurs.push_back({annees_t + "_change", "CREATE TRIGGER " + annees_t + "_change AFTER UPDATE OF " +
                                                          std::string(COLONNE_ANNEE) +
                                                          ", l_annees, ecole_id, "
                                                          "l_ecoles, n_compte ON " +
                                                          t + " WHEN " + changees + " BEGIN DELETE FROM " + annees_t +
                                                          " WHERE rid = old.rowid; " + annees_de("new", "") + " END"});
        declencheurs.push_back({annees_t + "_retrait", "CREATE TRIGGER " + annees_t + "_retrait AFTER DELETE ON " + t +
                                                           " BEGIN DELETE FROM " + annees_t +
                                                           " WHERE rid = old.rowid; END"});
        remplir_annees = "DELETE FROM " + annees_t + "; " + annees_de(t, t + ", ");
    }
    // Whether the base holds the piece `nom` (a table, an index) made by exactly `sql`.
    auto de_forme = [&](const std::string& nom, const std::string& sql) {
        base::Requete q = connexion_.preparer("SELECT sql FROM sqlite_master WHERE name = ?");
        q.lier(1, std::string_view(nom));
        return q.pas() && !q.nul(0) && q.texte(0) == sql;
    };
    auto regle_tenue = [&] {
        base::Requete q = connexion_.preparer("SELECT regle FROM regles_de_recherche WHERE nom = ?");
        q.lier(1, std::string_view(t));
        return q.pas() && q.texte(0) == regle;
    };
    const std::string compte_n(COLONNE_COMPTE);
    // The columns of a table made now: the row, its bookkeeping, the account's number and the keys.
    std::string colonnes_neuves =
        "compte TEXT NOT NULL, id TEXT NOT NULL, ecole_id TEXT, updated_at TEXT, charge TEXT NOT NULL, "
        "local INTEGER NOT NULL DEFAULT 0, generation INTEGER, " +
        compte_n + " INTEGER NOT NULL, " + std::string(COLONNE_ECOLES) + " TEXT, " + std::string(COLONNE_ANNEES) +
        " TEXT";
    for (const auto cle : cles) colonnes_neuves += ", " + colonne_de(cle);
    const std::string cle_ancienne = "sqlite_autoindex_" + t + "_1";

    // What the base holds already: the table's columns, and each index's definition.
    std::set<std::string> colonnes_presentes;
    std::map<std::string, std::string> definitions;
    auto relever = [&] {
        colonnes_presentes.clear();
        definitions.clear();
        {
            base::Requete q = connexion_.preparer("SELECT name, sql FROM sqlite_master WHERE tbl_name = ?");
            q.lier(1, std::string_view(t));
            while (q.pas())
                definitions.emplace(std::string(q.texte(0)), q.nul(1) ? std::string() : std::string(q.texte(1)));
        }
        base::Requete q = connexion_.preparer("SELECT name FROM pragma_table_info(?)");
        q.lier(1, std::string_view(t));
        while (q.pas()) colonnes_presentes.emplace(q.texte(0));
    };
    auto definition = [&](const Index& i) {
        return std::string(i.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + i.nom + " ON " + t + " (" + compte_n +
               ", " + i.colonnes + ")" + (i.ou.empty() ? std::string() : " WHERE " + std::string(i.ou));
    };
    // A table of an older base keyed by the account's text is copied into the present form, its
    // rows keeping their numbers (hence their order); a table with a position column keeps its
    // old key beside the new one, its spatial index being tied to it.
    auto a_refaire = [&] { return definitions.count(cle_ancienne) && !colonnes_presentes.count("position"); };
    // Everything in place already (the usual case): nothing is written, so a first read never
    // waits for another connection's write.
    auto prete = [&] {
        relever();
        if (!definitions.count(t) || a_refaire() || !colonnes_presentes.count("generation") ||
            !colonnes_presentes.count(compte_n) || !colonnes_presentes.count(std::string(COLONNE_ECOLES)) ||
            !colonnes_presentes.count(std::string(COLONNE_ANNEES))) {
            return false;
        }
        for (const auto cle : cles) {
            if (!colonnes_presentes.count(colonne_de(cle))) return false;
        }
        for (const Index& i : index) {
            const auto it = definitions.find(i.nom);
            if (it == definitions.end() || it->second != definition(i)) return false;
        }
        {
            base::Requete q = connexion_.preparer("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_stat1'");
            if (!q.pas()) return false;
        }
        {
            base::Requete q = connexion_.preparer("SELECT 1 FROM sqlite_stat1 WHERE tbl = ? LIMIT 1");
            q.lier(1, std::string_view(t));
            if (!q.pas()) return false;
        }
        if (position) {
            base::Requete q = connexion_.preparer("SELECT 1 FROM geometry_columns WHERE f_table_name = ?");
            q.lier(1, std::string_view(t));
            if (!q.pas()) return false;
        }
        for (const auto& [nom_d, sql] : declencheurs) {
            const auto it = definitions.find(nom_d);
            if (it == definitions.end() || it->second != sql) return false;
        }
        for (const auto& [nom_p, sql] : pieces_annees)
            if (!de_forme(nom_p, sql)) return false;
        if (par_annee && !de_forme(std::string(NUMEROS_ANNEES_ECOLES), CREER_NUMEROS)) return false;
        if (cible) {
            base::Requete q = connexion_.preparer("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
            q.lier(1, std::string_view(textes));
            if (!q.pas() || !regle_tenue()) return false;
        }
        return true;
    };
    if (!prete()) {
        connexion_.transaction([&] {
            connexion_.executer("CREATE TABLE IF NOT EXISTS " + t + " (" + colonnes_neuves + ")");
            relever();
            // A table of an older base has no lists yet: they are written from its rows below.
            const bool listes_a_ecrire = !colonnes_presentes.count(std::string(COLONNE_ECOLES)) ||
                                         !colonnes_presentes.count(std::string(COLONNE_ANNEES));
            const std::string numero_du_compte =
                "(SELECT numero FROM numeros_de_compte AS n WHERE n.compte = " + t + ".compte)";
            if (a_refaire() || !colonnes_presentes.count(compte_n)) {
                connexion_.executer("INSERT OR IGNORE INTO numeros_de_compte (compte) SELECT DISTINCT compte FROM " +
                                    t);
            }
            if (a_refaire()) {
                const std::string neuve = t + "__neuve";
                connexion_.executer("DROP TABLE IF EXISTS " + neuve);
                connexion_.executer("CREATE TABLE " + neuve + " (" + colonnes_neuves + ")");
                std::string cibles = "rowid, compte, id, ecole_id, updated_at, charge, local, generation, " + compte_n;
                std::string sources = "rowid, compte, id, ecole_id, updated_at, charge, local, " +
                                      std::string(colonnes_presentes.count("generation") ? "generation" : "NULL") +
                                      ", " + numero_du_compte;
                for (const auto cle : cles) {
                    const std::string c = colonne_de(cle);
                    cibles += ", " + c;
                    sources += ", " + (colonnes_presentes.count(c) ? c : extraction(std::string(cle)));
                }
                connexion_.executer("INSERT INTO " + neuve + " (" + cibles + ") SELECT " + sources + " FROM " + t +
                                    " ORDER BY rowid");
                connexion_.executer("DROP TABLE " + t);
                connexion_.executer("ALTER TABLE " + neuve + " RENAME TO " + t);
                relever();
            }
            if (!colonnes_presentes.count("generation")) {
                connexion_.executer("ALTER TABLE " + t + " ADD COLUMN generation INTEGER");
            }
            if (!colonnes_presentes.count(compte_n)) {
                connexion_.executer("ALTER TABLE " + t + " ADD COLUMN " + compte_n + " INTEGER");
                connexion_.executer("UPDATE " + t + " SET " + compte_n + " = " + numero_du_compte);
            }
            // The key columns (without a type, so that a value keeps its own), filled from the rows
            // an older base already holds.
            std::string remplir;
            for (const auto cle : cles) {
                const std::string c = colonne_de(cle);
                if (colonnes_presentes.count(c)) continue;
                connexion_.executer("ALTER TABLE " + t + " ADD COLUMN " + c);
                remplir += (remplir.empty() ? "" : ", ") + c + " = " + extraction(std::string(cle));
            }
            if (!remplir.empty()) connexion_.executer("UPDATE " + t + " SET " + remplir);
            if (listes_a_ecrire) ecrire_les_listes(t);
            // An index of an older base (on the JSON text, or on the account's text) is built again.
            for (const Index& i : index) {
                const auto it = definitions.find(i.nom);
                if (it != definitions.end() && it->second == definition(i)) continue;
                if (it != definitions.end()) connexion_.executer("DROP INDEX " + i.nom);
                if (i.unique) {
                    creer_la_cle(t, definition(i));
                } else {
                    connexion_.executer(definition(i));
                }
            }
            if (position) colonne_geometrique(t);
            if (par_annee) {
                // The years' side table, written again from every row whenever any piece of it
                // (or of the triggers that keep it) is missing or of another form.
                bool tenue = true;
                for (const auto& [nom_p, sql] : pieces_annees) tenue = tenue && de_forme(nom_p, sql);
                for (const auto& [nom_d, sql] : declencheurs) {
                    if (!nom_d.starts_with(annees_t + "_")) continue;
                    const auto it = definitions.find(nom_d);
                    tenue = tenue && it != definitions.end() && it->second == sql;
                }
                // The numbers of the texts stay as they are: every side table names them.
                if (!de_forme(std::string(NUMEROS_ANNEES_ECOLES), CREER_NUMEROS)) {
                    connexion_.executer("DROP TABLE IF EXISTS " + std::string(NUMEROS_ANNEES_ECOLES));
                    connexion_.executer(CREER_NUMEROS);
                    tenue = false;
                }
                if (!tenue) {
                    connexion_.executer("DROP TABLE IF EXISTS " + annees_t);
                    for (const auto& [nom_p, sql] : pieces_annees) connexion_.executer(sql);
                    for (const auto& [nom_d, sql] : declencheurs) {
                        if (!nom_d.starts_with(annees_t + "_")) continue;
                        connexion_.executer("DROP TRIGGER IF EXISTS " + nom_d);
                        connexion_.executer(sql);
                    }
                    // The year lists of a base of another form were read by an earlier rule.
                    if (!listes_a_ecrire) ecrire_les_listes(t);
                    connexion_.executer(remplir_annees);
                }
            }
            if (cible) {
                // An older base has no texts, or texts of another form: they are all made again.
                connexion_.executer("CREATE TABLE IF NOT EXISTS " + textes +
                                    " (rid INTEGER PRIMARY KEY, texte TEXT NOT NULL)");
                for (const auto& [nom_d, sql] : declencheurs) {
                    if (par_annee && nom_d.starts_with(annees_t + "_")) continue;
                    const auto it = definitions.find(nom_d);
                    if (it != definitions.end() && it->second == sql) continue;
                    connexion_.executer("DROP TRIGGER IF EXISTS " + nom_d);
                    connexion_.executer(sql);
                }
                const bool tenue = regle_tenue();
                completer_les_textes(t, textes, !tenue);
                if (!tenue) {
                    base::Requete q = connexion_.preparer(
                        "INSERT INTO regles_de_recherche (nom, regle, version) VALUES (?, ?, random()) "
                        "ON CONFLICT (nom) DO UPDATE SET regle = excluded.regle, version = excluded.version");
                    q.lier(1, std::string_view(t)).lier(2, std::string_view(regle));
                    q.executer();
                }
            }

            // Statistics for the planner, once per table (a real ANALYZE replaces them).
            bool table_stat = false;
            {
                base::Requete q = connexion_.preparer("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_stat1'");
                table_stat = q.pas();
            }
            if (!table_stat) connexion_.executer("ANALYZE sqlite_schema");  // creates sqlite_stat1
            // Each index without statistics gets them (an index built again has lost its own).
            if (definitions.count(cle_ancienne)) index.push_back({cle_ancienne, {}, STAT_CLE});
            bool posees = false;
            for (const Index& i : index) {
                {
                    base::Requete q = connexion_.preparer("SELECT 1 FROM sqlite_stat1 WHERE tbl = ? AND idx = ?");
                    q.lier(1, std::string_view(t)).lier(2, std::string_view(i.nom));
                    if (q.pas()) continue;
                }
                base::Requete poser = connexion_.preparer("INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES (?, ?, ?)");
                poser.lier(1, std::string_view(t)).lier(2, std::string_view(i.nom)).lier(3, i.stat);
                poser.executer();
                posees = true;
            }
            if (posees) {
                connexion_.executer("ANALYZE sqlite_schema");  // loads them
            }
        });
    }
    // Inside a caller's transaction the creation may still be rolled back: the table is then
    // looked at again at its next use.
    if (!connexion_.en_transaction()) tables_.insert(nom);
    return nom;
}

void Miroir::ecrire_les_listes(const std::string& table) {
    std::set<std::string> colonnes;
    {
        base::Requete q = connexion_.preparer("SELECT name FROM pragma_table_info(?)");
        q.lier(1, std::string_view(table));
        while (q.pas()) colonnes.emplace(q.texte(0));
    }
    for (const std::string_view c : {COLONNE_ECOLES, COLONNE_ANNEES}) {
        if (!colonnes.count(std::string(c))) {
            connexion_.executer("ALTER TABLE " + table + " ADD COLUMN " + std::string(c) + " TEXT");
        }
    }
    std::vector<std::tuple<long long, std::optional<std::string>, std::optional<std::string>>> listes;
    {
        base::Requete q = connexion_.preparer("SELECT rowid, charge FROM " + table);
        while (q.pas()) {
            try {
                const Json ligne = lire_ligne(q.texte(1));
                listes.emplace_back(q.entier(0), interne::liste_des_ecoles(ligne), interne::liste_des_annees(ligne));
            } catch (const Json::exception&) {
                // A damaged row is of every school and year, as it was.
            }
        }
    }
    base::Requete ecriture = connexion_.preparer("UPDATE " + table + " SET " + std::string(COLONNE_ECOLES) + " = ?, " +
                                                 std::string(COLONNE_ANNEES) + " = ? WHERE rowid = ?");
    for (const auto& [rowid, ecoles, annees] : listes) {
        if (ecoles) {
            ecriture.lier_statique(1, *ecoles);
        } else {
            ecriture.lier(1, nullptr);
        }
        if (annees) {
            ecriture.lier_statique(2, *annees);
        } else {
            ecriture.lier(2, nullptr);
        }
        ecriture.lier(3, rowid);
        ecriture.executer();
        ecriture.reinitialiser();
    }
}

void Miroir::creer_la_cle(const std::string& table, const std::string& definition) {
    try {
        connexion_.executer(definition);
        return;
    } catch (const base::ErreurBase& e) {
        if (e.code_primaire() != SQLITE_CONSTRAINT) throw;
    }
    // A fill without the key cut short by a crash may have stored an identifier twice: the row
    // stored last stays.
    connexion_.executer("DELETE FROM " + table + " WHERE rowid NOT IN (SELECT max(rowid) FROM " + table + " GROUP BY " +
                        std::string(COLONNE_COMPTE) + ", id)");
    connexion_.executer(definition);
}

long long Miroir::version_des_textes(const QString& ressource) {
    const std::string t = utf8(table(ressource));
    base::Requete q = connexion_.preparer("SELECT version FROM regles_de_recherche WHERE nom = ?");
    q.lier(1, std::string_view(t));
    return q.pas() ? q.entier(0) : 0;
}

QString Miroir::textes(const QString& ressource) {
    const QString nom = table(ressource);
    if (!recherche::cible_de_la_table(nom)) return {};
    const std::string t = utf8(nom);
    const std::string x = std::string(PREFIXE_TEXTES) + t;
    completer_les_textes(t, x, false);
    return QString::fromStdString(x);
}

void Miroir::completer_les_textes(const std::string& table, const std::string& textes, bool tous) {
    const recherche::Cible* cible = recherche::cible_de_la_table(QString::fromStdString(table));
    if (!cible) return;
    if (!tous) {
        // Each row has its text, or a writer that keeps none has been there: its rows lack one.
        base::Requete q =
            connexion_.preparer("SELECT (SELECT count(*) FROM " + table + ") = (SELECT count(*) FROM " + textes + ")");
        if (q.pas() && q.entier(0) != 0) return;
    }
    connexion_.transaction([&] {
        connexion_.executer(tous ? "DELETE FROM " + textes
                                 : "DELETE FROM " + textes + " WHERE rid NOT IN (SELECT rowid FROM " + table + ")");
        std::vector<std::pair<long long, std::string>> faits;
        {
            base::Requete q = connexion_.preparer("SELECT rowid, charge FROM " + table +
                                                  " WHERE rowid NOT IN (SELECT rid FROM " + textes + ")");
            while (q.pas()) {
                std::string texte;
                try {
                    texte = recherche::texte_de_recherche(*cible, lire_ligne(q.texte(1)));
                } catch (const Json::exception&) {
                    // A damaged row is never a result: it is found by no word.
                }
                faits.emplace_back(q.entier(0), std::move(texte));
            }
        }
        base::Requete insertion = connexion_.preparer("INSERT INTO " + textes + " (rid, texte) VALUES (?, ?)");
        for (const auto& [rid, texte] : faits) {
            insertion.lier(1, rid).lier_statique(2, texte);
            insertion.executer();
            insertion.reinitialiser();
        }
        base::Requete version = connexion_.preparer(CHANGER_LA_VERSION);
        version.lier(1, std::string_view(table));
        version.executer();
    });
}

bool Miroir::differer_les_index(const QString& ressource) {
    const std::string t = utf8(table(ressource));
    const std::string r = utf8(ressource);
    std::vector<std::string> index = {t + "_ecole", t + "_annee", t + "_autres_annees"};
    if (const IndexJson* ci = index_de(r)) {
        for (const auto cle : ci->cles) {
            if (!cle.empty()) index.push_back(t + "_" + std::string(cle));
        }
    }
    const bool differe = connexion_.transaction([&] {
        {
            base::Requete q = connexion_.preparer("SELECT 1 FROM " + t + " LIMIT 1");
            if (q.pas()) return false;
        }
        // A table of an older base that keeps its first key beside the position column keeps
        // the unique key too (the old one would refuse a row stored twice).
        bool cle_ancienne = false;
        {
            base::Requete q = connexion_.preparer("SELECT 1 FROM sqlite_master WHERE name = ?");
            q.lier(1, "sqlite_autoindex_" + t + "_1");
            cle_ancienne = q.pas();
        }
        if (!cle_ancienne) index.push_back(t + "_cle");
        for (const std::string& i : index) connexion_.executer("DROP INDEX IF EXISTS " + i);
        if (!cle_ancienne) sans_cle_[t] = SansCle();
        return true;
    });
    return differe;
}

void Miroir::retablir_les_index(const QString& ressource) {
    // The table is looked at again: every index missing is built, with its statistics.
    const QString nom = nom_table(ressource);
    tables_.remove(nom);
    table(ressource);
    sans_cle_.erase(utf8(nom));
}

void Miroir::colonne_geometrique(const std::string& table) {
    bool presente = false;
    {
        base::Requete r = connexion_.preparer("SELECT 1 FROM geometry_columns WHERE f_table_name = ?");
        r.lier(1, std::string_view(table));
        presente = r.pas();
    }
    if (presente) return;
    {
        base::Requete r = connexion_.preparer("SELECT AddGeometryColumn(?, 'position', ?, 'POINT', 'XY')");
        r.lier(1, std::string_view(table)).lier(2, geo::SRID);
        r.executer();
    }
    base::Requete r = connexion_.preparer("SELECT CreateSpatialIndex(?, 'position')");
    r.lier(1, std::string_view(table));
    r.executer();
}

}  // namespace miroir
