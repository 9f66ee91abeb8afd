/*
 * Keeps the rows of the resources as JSON text in one SQLite table, `lignes`, with values copied
 * out of that JSON so that lists, counts and sums need not parse it. Writes pass through
 * `enregistrer`, which brings the columns `lien` and `resume`, the counters in `nombres` and the
 * typed tables into step with the row; `supprimer` undoes those copies and leaves a dated mark in
 * `supprimes`. Reads go by identifier, by `lien`, by pupil or in the order of `rid`.
 * `creer_tables` has to run first: it creates the tables, fills what an older base lacks and
 * builds the indexes.
 */
#include "donnees/lignes.h"

#include <openssl/rand.h>

#include "socle/erreurs.h"
#include "socle/valeurs.h"

#include <algorithm>
#include <map>

namespace instance {

namespace {

// The condition, joined by OR to a school's, that takes in a row whose list `ecoles` names a
// school `quelle` asks (« = ?3 », « IN (?3, ?4) »): the list read only in rows that hold one.
std::string ecoles_nommees(const std::string& quelle) {
    // `quelle` becomes part of the statement, so it must hold numbered placeholders and not
    // values. They are the ones the caller already uses for the column `ecole`, so a school is
    // bound once and serves both conditions.
    return " OR (instr(charge, '\"ecoles\"') > 0 AND EXISTS (SELECT 1 FROM json_each(charge, '$.ecoles') WHERE "
           "value " +
           quelle + "))";
}

// Text that does not parse, or that is not a JSON object, counts as no row. The list readers skip
// such a row, while the counts made in SQL still include it.
std::optional<Json> decoder(std::string_view texte) {
    auto v = json::lire(texte);
    if (!v || !v->is_object()) return std::nullopt;
    return v;
}

// A key written into a JSON path: only the keys of the resource table reach here, and they are
// letters, digits and underscores; anything else never matches.
bool cle_sure(std::string_view cle) {
    // `chercher` and `extraits` write the key into the SQL text itself, where it cannot be bound,
    // so this test has to come before they build their statements.
    if (cle.empty()) return false;
    for (char c : cle)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// The reference of each resource that other lookups follow most (the marks of an evaluation, the
// pupils of a class, the parents of a telephone a new pupil's guardian gives...): written with the
// row in the column `lien`, so that they are found by an index rather than by reading every row's
// JSON.
const std::map<std::string, std::string, std::less<>>& LIENS() {
    // One key at most per resource, since the row has a single column for it. Changing the key of
    // a resource already listed needs a rewrite of its stored rows: `creer_tables` fills only the
    // rows whose `lien` is null and leaves the former values as they are.
    static const std::map<std::string, std::string, std::less<>> t = {
        {"notes", "evaluation"},      {"evaluations", "classe"},
        {"eleves", "classe"},         {"bulletins", "classe"},
        {"remises-devoir", "devoir"}, {"periodes", "annee_scolaire"},
        {"inscriptions", "classe"},   {"affectations-enseignant", "classe"},
        {"seances", "enseignant"},    {"fiches-paie", "enseignant"},
        {"creneaux", "enseignant"},   {"encaissements", "inscription"},
        {"parents", "telephone"},
    };
    return t;
}

// Whether the column `lien` holds the key `cle` of the resource's rows.
bool au_lien(std::string_view ressource, std::string_view cle) {
    const auto it = LIENS().find(ressource);
    return it != LIENS().end() && it->second == cle;
}

// The keys of each resource that the head's and the cash desk's views sum over thousands of rows:
// written with the row in the column `resume`, so that a view reads them without parsing the whole
// row: the JSON text of each key's value in this order (empty when the row has no such key), split
// by the unit separator (0x1F, which JSON text always escapes).
const std::map<std::string, std::vector<std::string>, std::less<>>& RESUMES() {
    // The order of the keys is the storage format. `creer_tables` fills `resume` only when it adds
    // the column, so rows already stored keep the former layout. A key added at the end reads as
    // null in them, because `extraits` accepts a summary with too few pieces; a key inserted or
    // moved would make it read the wrong values.
    static const std::map<std::string, std::vector<std::string>, std::less<>> t = {
        {"encaissements", {"statut", "inscription", "type_paiement", "montant", "mois", "annee", "date_paiement"}},
        {"inscriptions",
         {"id", "statut", "annee_scolaire", "ecole", "frais_inscription", "montant_scolarite", "remise", "eleve_nom",
          "classe_nom", "date_inscription", "classe"}},
        {"absences", {"date"}},
        {"affectations-enseignant", {"enseignant"}},
    };
    return t;
}

constexpr char SEPARATEUR = '\x1f';

// What the column `resume` holds for a row; none for a resource without summed keys.
std::optional<std::string> resume_de(std::string_view ressource, const Json& ligne) {
    const auto r = RESUMES().find(ressource);
    if (r == RESUMES().end()) return std::nullopt;
    std::string t;
    for (std::size_t i = 0; i < r->second.size(); ++i) {
        // The separator is written even when the key before it is missing, which keeps each value
        // at its place. A payment with only `statut` "valide" and `montant` 5000 gives "valide" in
        // quotes, three separators, 5000, then three more separators.
        if (i > 0) t.push_back(SEPARATEUR);
        if (const auto it = ligne.find(r->second[i]); it != ligne.end())
            t += it->dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    return t;
}

// Whether the column `resume` of the resource holds every key of `cles`.
bool resume_tient(std::string_view ressource, const std::vector<std::string>& cles) {
    // A single key outside the summary sends `extraits` to the JSON of the rows for the whole
    // request, so adding one key to a view can make it much slower.
    const auto r = RESUMES().find(ressource);
    if (r == RESUMES().end()) return false;
    for (const std::string& cle : cles)
        if (std::find(r->second.begin(), r->second.end(), cle) == r->second.end()) return false;
    return true;
}

// What the column `lien` holds for a row: its reference when it is a text, else none.
std::optional<std::string> lien_de(std::string_view ressource, const Json& ligne) {
    const auto l = LIENS().find(ressource);
    if (l == LIENS().end()) return std::nullopt;
    // A pupil out of the school (departed), or whose enrolment in his row's class is cancelled,
    // is in no class: no list, count or stop finds him there.
    if (ressource == "eleves") {
        // Only a real JSON boolean takes the pupil out of his class; a missing key leaves him in
        // it. The statements in `creer_tables` that test `is_active` and `sans_inscription`
        // express the same rule in SQL and have to change together with this one.
        const auto actif = ligne.find("is_active");
        const auto hors = ligne.find("sans_inscription");
        if ((actif != ligne.end() && *actif == false) || (hors != ligne.end() && *hors == true)) return std::nullopt;
    }
    // A reference stored as a number gives no `lien`, so the lookups that go through that column
    // do not find the row.
    const auto it = ligne.find(l->second);
    if (it == ligne.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// No school is told apart from an empty text so that the column becomes null. `page`, `compter`
// and `supprimes` treat a null school as belonging to every school and return such rows whichever
// school is asked.
std::optional<std::string> ecole_de(const Json& ligne) {
    const auto it = ligne.find("ecole");
    if (it == ligne.end()) return std::nullopt;
    const std::string t = texte_id(*it);
    if (t.empty()) return std::nullopt;
    return t;
}

// The resources whose rows are counted by school and by `lien` as they are written.
bool comptee(std::string_view ressource) { return ressource == "eleves" || ressource == "documents-delivres"; }

// The resources whose rows have figures in typed tables beside them.
bool a_des_sommes(std::string_view ressource) {
    // This list goes with the branches of `ecrire_sommes` and `effacer_sommes`. A resource named
    // here without a branch there would be written without any figures.
    return ressource == "encaissements" || ressource == "inscriptions" || ressource == "absences" ||
           ressource == "parents";
}

// Returns a reference into `ligne`, or to one shared null when the key is missing, so the result
// must not outlive the row it came from.
const Json& valeur(const Json& ligne, const char* cle) {
    static const Json nul;
    const auto it = ligne.find(cle);
    return it == ligne.end() ? nul : *it;
}
// Unlike `texte_id`, this does not turn a number into text: a number in a text field comes out
// empty.
std::string texte_de(const Json& ligne, const char* cle) {
    const Json& v = valeur(ligne, cle);
    return v.is_string() ? v.get<std::string>() : std::string();
}

// An enrolment's stay, when it is more than the whole year: the departures and the changes of fee,
// and a change of school within the group (the day it ends this stay, or begins it).
std::string texte_du_sejour(const Json& ligne) {
    // Empty lists and absent transfers are left out, so an ordinary whole year gives an empty text
    // rather than "{}". The text is also compared with the stored one to detect a changed stay,
    // and `partis_de_la_classe` searches it for `paliers`, so its form matters beyond display.
    Json sejour = Json::object();
    for (const char* k : {"sorties", "paliers"})
        if (const auto it = ligne.find(k); it != ligne.end() && it->is_array() && !it->empty()) sejour[k] = *it;
    for (const char* k : {"transfert_vers", "transfert_depuis"})
        if (const auto it = ligne.find(k); it != ligne.end() && it->is_object()) sejour[k] = *it;
    return sejour.empty() ? std::string() : sejour.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::int64_t entier_de(const Json& ligne, const char* cle) { return valeurs::entier_ou(valeur(ligne, cle), 0); }

// A text bound as it is, or null when it is empty (the columns `ecole` and `annee`).
void lier_ou_nul(Base::Instruction& q, int i, const std::string& t) {
    if (t.empty())
        q.lier_nul(i);
    else
        q.lier(i, t);
}

}  // namespace

// Makes a random version 4 UUID, 36 characters long. When the system's random source fails it
// throws, so no identifier is ever built from unfilled bytes.
std::string nouvel_identifiant() {
    unsigned char o[16];
    if (RAND_bytes(o, sizeof o) != 1) throw Erreur(QStringLiteral("La source d'aléa du système ne répond pas."));
    // The upper half of byte 6 becomes the version, 4, and the two upper bits of byte 8 the
    // variant: 0xab becomes 0x4b in the first, 0xff becomes 0xbf in the second. The other 122 bits
    // stay random.
    o[6] = static_cast<unsigned char>((o[6] & 0x0f) | 0x40);
    o[8] = static_cast<unsigned char>((o[8] & 0x3f) | 0x80);
    static const char chiffres[] = "0123456789abcdef";
    std::string t;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) t.push_back('-');
        t.push_back(chiffres[o[i] >> 4]);
        t.push_back(chiffres[o[i] & 15]);
    }
    return t;
}

// Identifiers may be texts or integers, and both lead to the same stored text: 12 and "12" name
// the same row. Null, booleans, decimals and lists give an empty text, which callers take as no
// identifier.
std::string texte_id(const Json& valeur) {
    if (valeur.is_string()) return valeur.get<std::string>();
    if (valeur.is_number_integer()) return std::to_string(valeur.get<long long>());
    return {};
}

Lignes::Lignes(Base& base, Temps& temps) : base_(base), temps_(temps) {}

// Can be run at each start: tables and indexes are created if absent, and the upgrades test what
// the base already has. The order matters: columns come before the statements that fill them, and
// the figures before the indexes on them.
void Lignes::creer_tables(bool index) {
    base_.executer("CREATE TABLE IF NOT EXISTS lignes ("
                   " rid INTEGER PRIMARY KEY, ressource TEXT NOT NULL, id TEXT NOT NULL, ecole TEXT, annee TEXT,"
                   " reference_client TEXT, modifie_us INTEGER NOT NULL, charge TEXT NOT NULL, lien TEXT,"
                   " resume TEXT);"
                   "CREATE TABLE IF NOT EXISTS supprimes ("
                   " ressource TEXT NOT NULL, id TEXT NOT NULL, ecole TEXT, supprime_us INTEGER NOT NULL,"
                   " PRIMARY KEY (ressource, id));"
                   "CREATE INDEX IF NOT EXISTS supprimes_dates ON supprimes (ressource, supprime_us);"
                   "CREATE TABLE IF NOT EXISTS fichiers ("
                   " ressource TEXT NOT NULL, id TEXT NOT NULL, cle TEXT NOT NULL, base64 TEXT NOT NULL,"
                   " PRIMARY KEY (ressource, id, cle));");
    // A base written before the column `lien` existed gets it.
    bool a_le_lien = false;
    {
        // The probe stands in its own block so that its statement is closed before the table is
        // altered.
        auto q = base_.preparer("SELECT 1 FROM pragma_table_info('lignes') WHERE name = 'lien'");
        a_le_lien = q.pas();
    }
    if (!a_le_lien) base_.executer("ALTER TABLE lignes ADD COLUMN lien TEXT");
    // Its rows written before their resource had a `lien` get theirs (nothing once done); a pupil
    // out of the school, or whose enrolment in his row's class is cancelled, is in no class and
    // has none (`lien_de`): given one at a start, his return would leave his class a pupil short.
    for (const auto& [ressource, cle] : LIENS()) {
        auto q = base_.preparer("UPDATE lignes SET lien = json_extract(charge, '$.' || ?2) WHERE ressource = ?1"
                                " AND lien IS NULL AND json_type(charge, '$.' || ?2) = 'text'"
                                " AND NOT (ressource = 'eleves' AND (json_type(charge, '$.is_active') = 'false'"
                                " OR json_type(charge, '$.sans_inscription') = 'true'))");
        q.lier(1, ressource).lier(2, cle);
        q.faire();
    }
    bool a_le_resume = false;
    {
        auto q = base_.preparer("SELECT 1 FROM pragma_table_info('lignes') WHERE name = 'resume'");
        a_le_resume = q.pas();
    }
    if (!a_le_resume) {
        base_.executer("ALTER TABLE lignes ADD COLUMN resume TEXT");
        // Builds in SQL the layout that `resume_de` writes: the values in the order of `RESUMES`,
        // joined by character 31, with an empty text for a missing key. For `absences`, which has
        // one key, the expression is a single `coalesce`. Both forms have to change together,
        // since `extraits` reads them alike.
        for (const auto& [ressource, cles] : RESUMES()) {
            std::string texte;
            for (const std::string& cle : cles)
                texte +=
                    (texte.empty() ? "" : " || char(31) || ") + std::string("coalesce(charge -> '$.") + cle + "', '')";
            auto q = base_.preparer("UPDATE lignes SET resume = " + texte + " WHERE ressource = ?1");
            q.lier(1, ressource);
            q.faire();
        }
    }
    // The figures of the office's views, in typed columns beside the rows.
    bool avait_les_sommes = false;
    {
        // Has to be asked before the tables are created just below; afterwards the answer would
        // always be yes and an older base would never get its figures.
        auto q = base_.preparer("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sommes_versements'");
        avait_les_sommes = q.pas();
    }
    base_.executer("CREATE TABLE IF NOT EXISTS sommes_versements ("
                   " id TEXT PRIMARY KEY, ecole TEXT, annee TEXT, inscription TEXT NOT NULL, statut TEXT NOT NULL,"
                   " type_paiement TEXT NOT NULL, montant INTEGER NOT NULL, mois INTEGER NOT NULL,"
                   " an INTEGER NOT NULL, date_paiement TEXT NOT NULL);"
                   "CREATE TABLE IF NOT EXISTS sommes_inscriptions ("
                   " id TEXT PRIMARY KEY, ecole TEXT, annee TEXT, eleve TEXT NOT NULL, classe TEXT NOT NULL,"
                   " statut TEXT NOT NULL, frais INTEGER NOT NULL, scolarite INTEGER NOT NULL,"
                   " remise INTEGER NOT NULL, date_inscription TEXT NOT NULL, eleve_nom TEXT NOT NULL,"
                   " classe_nom TEXT NOT NULL, sejour TEXT NOT NULL DEFAULT '');"
                   "CREATE TABLE IF NOT EXISTS sommes_absences ("
                   " id TEXT PRIMARY KEY, ecole TEXT, annee TEXT, eleve TEXT NOT NULL, date TEXT NOT NULL);"
                   "CREATE TABLE IF NOT EXISTS enfants (parent TEXT NOT NULL, eleve TEXT NOT NULL,"
                   " PRIMARY KEY (parent, eleve));"
                   "CREATE TABLE IF NOT EXISTS nombres (ressource TEXT NOT NULL, par TEXT NOT NULL,"
                   " valeur TEXT NOT NULL, nombre INTEGER NOT NULL, PRIMARY KEY (ressource, par, valeur));"
                   // The day each school's head count on its row was made.
                   "CREATE TABLE IF NOT EXISTS comptes_des_ecoles (ecole TEXT PRIMARY KEY, jour TEXT NOT NULL);");
    {
        // A base written before the stays were summed: the column, and its figures from the rows.
        auto q = base_.preparer("SELECT 1 FROM pragma_table_info('sommes_inscriptions') WHERE name = 'sejour'");
        if (!q.pas()) {
            base_.executer("ALTER TABLE sommes_inscriptions ADD COLUMN sejour TEXT NOT NULL DEFAULT ''");
            if (avait_les_sommes) {
                auto l = base_.preparer("SELECT charge FROM lignes WHERE ressource = 'inscriptions' AND"
                                        " json_extract(charge, '$.sorties') IS NOT NULL ORDER BY rid");
                // The rows are read to the end before the first is written. `ecrire_sommes`
                // compares the new stay with the stored one, so the column `sejour` must already
                // have been added.
                std::vector<Json> lues;
                while (l.pas())
                    if (auto v = decoder(l.vue(0))) lues.push_back(std::move(*v));
                for (const Json& ligne : lues) ecrire_sommes("inscriptions", ligne);
            }
        }
    }
    // A base whose starts gave them one: taken back, the counts by `lien` made again from the rows.
    {
        auto q = base_.preparer("SELECT count(*) FROM lignes WHERE ressource = 'eleves' AND lien IS NOT NULL"
                                " AND (json_type(charge, '$.is_active') = 'false'"
                                " OR json_type(charge, '$.sans_inscription') = 'true')");
        // The counters cannot be corrected one by one here, so those of the pupils by `lien` are
        // dropped and counted again. Their counters by school are left alone: a departed pupil
        // keeps his school and is still counted there.
        if (q.pas() && q.entier(0) > 0)
            base_.executer("UPDATE lignes SET lien = NULL WHERE ressource = 'eleves' AND lien IS NOT NULL"
                           " AND (json_type(charge, '$.is_active') = 'false'"
                           " OR json_type(charge, '$.sans_inscription') = 'true');"
                           "DELETE FROM nombres WHERE ressource = 'eleves' AND par = 'lien';"
                           "INSERT INTO nombres SELECT ressource, 'lien', lien, count(*) FROM lignes"
                           " WHERE ressource = 'eleves' AND lien IS NOT NULL GROUP BY 1, 3;");
    }
    if (!avait_les_sommes) {
        // A base written before these tables: their figures, from its rows (once).
        auto q = base_.preparer("SELECT ressource, charge FROM lignes WHERE ressource IN ('encaissements',"
                                " 'inscriptions', 'absences', 'parents') ORDER BY rid");
        std::vector<std::pair<std::string, Json>> lues;
        while (q.pas())
            if (auto v = decoder(q.vue(1))) lues.emplace_back(q.texte(0), std::move(*v));
        for (const auto& [ressource, ligne] : lues) ecrire_sommes(ressource, ligne);
        // Empties the counters first, including any that the step above has just made, so that
        // nothing is counted twice. The two resources named in the statements are those of
        // `comptee`; a resource added there needs its place here as well.
        base_.executer("DELETE FROM nombres;"
                       "INSERT INTO nombres SELECT ressource, 'ecole', ecole, count(*) FROM lignes"
                       " WHERE ressource IN ('eleves', 'documents-delivres') AND ecole IS NOT NULL GROUP BY 1, 3;"
                       "INSERT INTO nombres SELECT ressource, 'lien', lien, count(*) FROM lignes"
                       " WHERE ressource IN ('eleves', 'documents-delivres') AND lien IS NOT NULL GROUP BY 1, 3;");
    }
    // Without the indexes, rows can be loaded with `inserer` and the indexes built by a second
    // call. `ecrire` has to wait for that call: its `ON CONFLICT (ressource, id)` needs the unique
    // index `lignes_ids`, and SQLite refuses the statement without it.
    if (!index) return;
    base_.executer(
        "CREATE INDEX IF NOT EXISTS sommes_versements_portee ON sommes_versements (ecole, annee, statut);"
        "CREATE INDEX IF NOT EXISTS sommes_versements_inscriptions ON sommes_versements (inscription);"
        "CREATE INDEX IF NOT EXISTS sommes_inscriptions_portee ON sommes_inscriptions (ecole, annee, statut);"
        "CREATE INDEX IF NOT EXISTS sommes_inscriptions_eleves ON sommes_inscriptions (eleve);"
        "CREATE INDEX IF NOT EXISTS sommes_absences_portee ON sommes_absences (ecole, annee, date);"
        "CREATE INDEX IF NOT EXISTS sommes_absences_eleves ON sommes_absences (eleve);"
        "CREATE INDEX IF NOT EXISTS enfants_eleves ON enfants (eleve);");
    // Two kinds of index here carry rules and not just speed. The unique ones allow one row per
    // identifier and one per client reference within a resource. Those on `json_extract` serve
    // only statements that write the same expression with the key spelled out, as `chercher` and
    // `referencants` do.
    base_.executer(
        "CREATE UNIQUE INDEX IF NOT EXISTS lignes_ids ON lignes (ressource, id);"
        "CREATE INDEX IF NOT EXISTS lignes_par_ressource ON lignes (ressource);"
        "CREATE INDEX IF NOT EXISTS lignes_modifiees ON lignes (ressource, modifie_us);"
        "CREATE UNIQUE INDEX IF NOT EXISTS lignes_references ON lignes (ressource, reference_client)"
        " WHERE reference_client IS NOT NULL;"
        "CREATE INDEX IF NOT EXISTS lignes_liens ON lignes (ressource, lien) WHERE lien IS NOT NULL;"
        "CREATE INDEX IF NOT EXISTS lignes_matricules ON lignes (ressource, json_extract(charge, '$.matricule'));"
        "CREATE INDEX IF NOT EXISTS lignes_eleves ON lignes (ressource, json_extract(charge, '$.eleve'));"
        "CREATE INDEX IF NOT EXISTS lignes_par_ecole ON lignes (ressource, ecole);");
}

std::optional<Json> Lignes::lire(std::string_view ressource, std::string_view id) {
    auto q = base_.preparer("SELECT charge FROM lignes WHERE ressource = ?1 AND id = ?2");
    q.lier(1, ressource).lier(2, id);
    if (!q.pas()) return std::nullopt;
    return decoder(q.vue(0));
}

bool Lignes::existe(std::string_view ressource, std::string_view id) {
    auto q = base_.preparer("SELECT 1 FROM lignes WHERE ressource = ?1 AND id = ?2");
    q.lier(1, ressource).lier(2, id);
    return q.pas();
}

std::optional<Json> Lignes::chercher(std::string_view ressource, std::string_view cle, std::string_view valeur) {
    // An identifier has its own indexed column, so it is not searched for in the JSON. For another
    // key, when several rows hold the value, the first by `rid` is returned.
    if (cle == "id") return lire(ressource, valeur);
    if (!cle_sure(cle)) return std::nullopt;
    // The key written into the statement (a safe name), so that an index on that key's value (the
    // pupils' matricules, probed at each new pupil) serves the search.
    auto q = base_.preparer("SELECT charge FROM lignes WHERE ressource = ?1 AND json_extract(charge, '$." +
                            std::string(cle) + "') = ?2 ORDER BY rid LIMIT 1");
    q.lier(1, ressource).lier(2, valeur);
    if (!q.pas()) return std::nullopt;
    return decoder(q.vue(0));
}

std::optional<Json> Lignes::par_reference(std::string_view ressource, std::string_view reference) {
    auto q = base_.preparer("SELECT charge FROM lignes WHERE ressource = ?1 AND reference_client = ?2");
    q.lier(1, ressource).lier(2, reference);
    if (!q.pas()) return std::nullopt;
    return decoder(q.vue(0));
}

std::vector<Json> Lignes::toutes(std::string_view ressource) {
    std::vector<Json> resultat;
    auto q = base_.preparer("SELECT charge FROM lignes WHERE ressource = ?1 ORDER BY rid");
    q.lier(1, ressource);
    while (q.pas())
        if (auto v = decoder(q.vue(0))) resultat.push_back(std::move(*v));
    return resultat;
}

// Creates the row or replaces the one with the same identifier, stamped with the present. The
// caller's `ligne` is changed too: its `updated_at` is set to the stamp that is stored.
void Lignes::ecrire(std::string_view ressource, Json& ligne) {
    enregistrer(ressource, ligne, temps_.estampille(), true);
}

// Adds a row under a stamp chosen by the caller. It expects an identifier not yet stored: it
// neither takes a former row out of the counters nor removes a deletion mark, and once the unique
// index exists a duplicate makes the insertion fail.
void Lignes::inserer(std::string_view ressource, Json& ligne, std::int64_t modifie_us) {
    enregistrer(ressource, ligne, modifie_us, false);
}

void Lignes::enregistrer(std::string_view ressource, Json& ligne, std::int64_t us, bool remplacer) {
    // Set before the row is turned into text below, so that the stored JSON and the column
    // `modifie_us` tell the same moment.
    ligne["updated_at"] = temps::texte(us);
    static const Json nul;
    const auto cle = [&](const char* k) -> const Json& {
        const auto it = ligne.find(k);
        return it == ligne.end() ? nul : *it;
    };
    const std::string id = texte_id(cle("id"));
    const std::optional<std::string> ecole = ecole_de(ligne);
    const std::string annee = texte_id(cle("annee_scolaire"));
    const std::string reference = texte_id(cle("reference_client"));
    const std::optional<std::string> lien = lien_de(ressource, ligne);
    if (comptee(ressource)) {
        // The row's former place leaves its counts, its new one enters them.
        if (remplacer) {
            // The former school and `lien` are read before the row is overwritten, because
            // afterwards they are lost. A pupil who moves from one class to another takes 1 from
            // the first and adds 1 to the second, while his school gets -1 and +1 and keeps its
            // count.
            auto a = base_.preparer("SELECT ecole, lien FROM lignes WHERE ressource = ?1 AND id = ?2");
            a.lier(1, ressource).lier(2, id);
            if (a.pas()) {
                const std::optional<std::string> e = a.nul(0) ? std::nullopt : std::optional(a.texte(0));
                const std::optional<std::string> l = a.nul(1) ? std::nullopt : std::optional(a.texte(1));
                compter_ligne(ressource, e, l, -1);
            }
        }
        compter_ligne(ressource, ecole, lien, 1);
    }
    // The replacement updates the row in place and so keeps its `rid`, the position on which
    // `page` and `suite` rely. An `INSERT OR REPLACE` would give the row a new `rid` and move it
    // to the end of the lists.
    auto q = base_.preparer(
        remplacer ? "INSERT INTO lignes (ressource, id, ecole, annee, reference_client, modifie_us, charge, lien,"
                    " resume) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"
                    " ON CONFLICT (ressource, id) DO UPDATE SET ecole = excluded.ecole, annee = excluded.annee,"
                    " reference_client = excluded.reference_client, modifie_us = excluded.modifie_us,"
                    " charge = excluded.charge, lien = excluded.lien, resume = excluded.resume"
                  : "INSERT INTO lignes (ressource, id, ecole, annee, reference_client, modifie_us, charge, lien,"
                    " resume) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    q.lier(1, ressource).lier(2, id);
    if (ecole)
        q.lier(3, *ecole);
    else
        q.lier_nul(3);
    if (annee.empty())
        q.lier_nul(4);
    else
        q.lier(4, annee);
    if (reference.empty())
        q.lier_nul(5);
    else
        q.lier(5, reference);
    q.lier(6, us).lier(7, ligne.dump(-1, ' ', false, Json::error_handler_t::replace));
    // A null `lien` also has an effect on an update: it replaces the former value, so a pupil who
    // leaves disappears from his class's list with this same write.
    if (lien)
        q.lier(8, *lien);
    else
        q.lier_nul(8);
    if (const std::optional<std::string> resume = resume_de(ressource, ligne))
        q.lier(9, *resume);
    else
        q.lier_nul(9);
    q.faire();
    if (remplacer) {
        // An identifier written again is no longer deleted. If its mark stayed, `supprimes` would
        // go on reporting a row that exists.
        auto r = base_.preparer("DELETE FROM supprimes WHERE ressource = ?1 AND id = ?2");
        r.lier(1, ressource).lier(2, id);
        r.faire();
        // A parent has one line per child in `enfants`, and writing only adds lines. The old ones
        // are cleared first so that a child taken off the list does not stay linked. The other
        // figures have one line per identifier, which is simply replaced.
        if (ressource == "parents") effacer_sommes(ressource, id);
    }
    if (a_des_sommes(ressource)) ecrire_sommes(ressource, ligne);
    // A year's dates and « Active » say who is counted.
    if (ressource == "annees-scolaires" && ecole) oublier_le_compte(*ecole);
}

// Copies the figures of one row into its typed table. Missing or unsuitable values become 0 or an
// empty text, as those columns refuse null; only the school and the year may be null. The row
// comes from `enregistrer`, or from `creer_tables` when an older base is brought up to date.
void Lignes::ecrire_sommes(std::string_view ressource, const Json& ligne) {
    const std::string id = texte_id(valeur(ligne, "id"));
    const std::string ecole = ecole_de(ligne).value_or(std::string());
    const std::string annee = texte_id(valeur(ligne, "annee_scolaire"));
    if (ressource == "encaissements") {
        auto q = base_.preparer("INSERT OR REPLACE INTO sommes_versements (id, ecole, annee, inscription, statut,"
                                " type_paiement, montant, mois, an, date_paiement)"
                                " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
        q.lier(1, id);
        lier_ou_nul(q, 2, ecole);
        lier_ou_nul(q, 3, annee);
        q.lier(4, texte_id(valeur(ligne, "inscription")))
            .lier(5, texte_de(ligne, "statut"))
            .lier(6, texte_de(ligne, "type_paiement"))
            .lier(7, entier_de(ligne, "montant"))
            .lier(8, entier_de(ligne, "mois"))
            .lier(9, entier_de(ligne, "annee"))
            .lier(10, texte_de(ligne, "date_paiement"));
        q.faire();
    } else if (ressource == "inscriptions") {
        // Must come before the replacement below: it compares the new row with the figures still
        // stored, and afterwards the two would always be equal.
        oublier_le_compte_si_change(id, ecole, annee, ligne);
        auto q = base_.preparer("INSERT OR REPLACE INTO sommes_inscriptions (id, ecole, annee, eleve, classe, statut,"
                                " frais, scolarite, remise, date_inscription, eleve_nom, classe_nom, sejour)"
                                " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
        q.lier(13, texte_du_sejour(ligne));
        q.lier(1, id);
        lier_ou_nul(q, 2, ecole);
        lier_ou_nul(q, 3, annee);
        q.lier(4, texte_id(valeur(ligne, "eleve")))
            .lier(5, texte_id(valeur(ligne, "classe")))
            .lier(6, texte_de(ligne, "statut"))
            .lier(7, entier_de(ligne, "frais_inscription"))
            .lier(8, entier_de(ligne, "montant_scolarite"))
            .lier(9, entier_de(ligne, "remise"))
            .lier(10, texte_de(ligne, "date_inscription"))
            .lier(11, texte_de(ligne, "eleve_nom"))
            .lier(12, texte_de(ligne, "classe_nom"));
        q.faire();
    } else if (ressource == "absences") {
        auto q = base_.preparer(
            "INSERT OR REPLACE INTO sommes_absences (id, ecole, annee, eleve, date) VALUES (?1, ?2, ?3, ?4, ?5)");
        q.lier(1, id);
        lier_ou_nul(q, 2, ecole);
        lier_ou_nul(q, 3, annee);
        q.lier(4, texte_id(valeur(ligne, "eleve"))).lier(5, texte_de(ligne, "date"));
        q.faire();
    } else if (ressource == "parents") {
        const Json& enfants = valeur(ligne, "enfants");
        if (!enfants.is_array()) return;
        for (const Json& e : enfants)
            if (e.is_string()) {
                auto q = base_.preparer("INSERT OR IGNORE INTO enfants (parent, eleve) VALUES (?1, ?2)");
                q.lier(1, id).lier(2, e.get<std::string>());
                q.faire();
            }
    }
}

// Adds `n`, 1 or -1 here, to the counter of the school and to that of the `lien`, and passes over
// whichever is absent. A counter that falls to 0 stays in the table, which `nombre` reads the same
// way as no counter.
void Lignes::compter_ligne(std::string_view ressource, const std::optional<std::string>& ecole,
                           const std::optional<std::string>& lien, int n) {
    for (const auto& [par, valeur] : {std::pair{"ecole", &ecole}, std::pair{"lien", &lien}}) {
        if (!*valeur) continue;
        auto q =
            base_.preparer("INSERT INTO nombres (ressource, par, valeur, nombre) VALUES (?1, ?2, ?3, ?4)"
                           " ON CONFLICT (ressource, par, valeur) DO UPDATE SET nombre = nombre + excluded.nombre");
        q.lier(1, ressource).lier(2, std::string_view(par)).lier(3, **valeur).lier(4, static_cast<std::int64_t>(n));
        q.faire();
    }
}

// Answers from the counters without looking at the rows, so it is meaningful only for the
// resources of `comptee`; for any other it returns 0 even when rows exist.
std::int64_t Lignes::nombre(std::string_view ressource, std::string_view par, std::string_view valeur) {
    auto q = base_.preparer("SELECT nombre FROM nombres WHERE ressource = ?1 AND par = ?2 AND valeur = ?3");
    q.lier(1, ressource).lier(2, par).lier(3, valeur);
    return q.pas() ? q.entier(0) : 0;
}

// The head count itself is not made here. Removing the school's day from `comptes_des_ecoles`
// leaves it without a dated count, and doing so twice is harmless.
void Lignes::oublier_le_compte(const std::string& ecole) {
    auto q = base_.preparer("DELETE FROM comptes_des_ecoles WHERE ecole = ?1");
    q.lier(1, ecole);
    q.faire();
}

void Lignes::oublier_le_compte_si_change(const std::string& id, const std::string& ecole, const std::string& annee,
                                         const Json& ligne) {
    // The school's head count reads its enrolments' year, status, day and stay: a write that
    // changes one of them (a payment changes none) asks for a new count.
    auto a = base_.preparer("SELECT ecole, annee, statut, date_inscription, sejour FROM sommes_inscriptions"
                            " WHERE id = ?1");
    a.lier(1, id);
    // An enrolment with no stored figures is new, so the school's head count changes whatever the
    // row holds.
    if (!a.pas()) {
        oublier_le_compte(ecole);
        return;
    }
    // A null school or year is read as an empty text, the form in which the caller passes them, so
    // that two absent values compare as equal.
    const std::string ecole_avant = a.nul(0) ? std::string() : a.texte(0);
    if (ecole_avant == ecole && (a.nul(1) ? std::string() : a.texte(1)) == annee &&
        a.texte(2) == texte_de(ligne, "statut") && a.texte(3) == texte_de(ligne, "date_inscription") &&
        a.texte(4) == texte_du_sejour(ligne))
        return;
    oublier_le_compte(ecole);
    // An enrolment that passes from one school to another changes two head counts: one school
    // loses a pupil and the other gains one.
    if (ecole_avant != ecole) oublier_le_compte(ecole_avant);
}

void Lignes::effacer_sommes(std::string_view ressource, std::string_view id) {
    // The school is looked up in `sommes_inscriptions`, so this has to run before the enrolment's
    // own line is deleted from that table below.
    if (ressource == "inscriptions") {
        auto q = base_.preparer("DELETE FROM comptes_des_ecoles WHERE ecole IN"
                                " (SELECT ecole FROM sommes_inscriptions WHERE id = ?1)");
        q.lier(1, id);
        q.faire();
    }
    const char* sql = ressource == "encaissements"  ? "DELETE FROM sommes_versements WHERE id = ?1"
                      : ressource == "inscriptions" ? "DELETE FROM sommes_inscriptions WHERE id = ?1"
                      : ressource == "absences"     ? "DELETE FROM sommes_absences WHERE id = ?1"
                      : ressource == "parents"      ? "DELETE FROM enfants WHERE parent = ?1"
                                                    : nullptr;
    if (!sql) return;
    auto q = base_.preparer(sql);
    q.lier(1, id);
    q.faire();
}

// The counters and figures are emptied along with the rows because they are kept by additions: a
// count of 30 left behind would become 60 once the same 30 rows were loaded again.
void Lignes::vider() {
    base_.executer("DELETE FROM lignes; DELETE FROM supprimes; DELETE FROM nombres; DELETE FROM sommes_versements;"
                   " DELETE FROM sommes_inscriptions; DELETE FROM sommes_absences; DELETE FROM enfants;"
                   " DELETE FROM comptes_des_ecoles;");
}

// Finds the rows of `source` whose `lien` is one of `ids`, such as the marks of several
// evaluations. A resource without an entry in `LIENS` has a null column and gives nothing. Each
// identifier takes one parameter from ?2 on, so the length of the list is bounded by SQLite's
// limit on parameters.
std::vector<Json> Lignes::lies(std::string_view source, const std::vector<std::string>& ids) {
    std::vector<Json> resultat;
    if (ids.empty()) return resultat;
    std::string sql = "SELECT charge FROM lignes WHERE ressource = ?1 AND lien IN (";
    for (std::size_t i = 0; i < ids.size(); ++i) sql += (i ? ", ?" : "?") + std::to_string(i + 2);
    // "+rid": the rows found by the index of `lien`, then put in order (not every row of the
    // resource walked in its order).
    auto q = base_.preparer(sql + ") ORDER BY +rid");
    q.lier(1, source);
    for (std::size_t i = 0; i < ids.size(); ++i) q.lier(static_cast<int>(i + 2), ids[i]);
    while (q.pas())
        if (auto v = decoder(q.vue(0))) resultat.push_back(std::move(*v));
    return resultat;
}

std::vector<Json> Lignes::du_pupille(std::string_view ressource, std::string_view eleve) {
    std::vector<Json> resultat;
    // CROSS JOIN: the pupil's few entries first, by their index, then each row by its id (never the
    // resource's rows walked in their order).
    const char* sql =
        ressource == "inscriptions" ? "SELECT l.charge FROM sommes_inscriptions s CROSS JOIN lignes l ON l.ressource = "
                                      "'inscriptions' AND l.id = s.id"
                                      " WHERE s.eleve = ?1 ORDER BY l.rid"
        : ressource == "absences"
            ? "SELECT l.charge FROM sommes_absences s CROSS JOIN lignes l ON l.ressource = 'absences' AND l.id = s.id"
              " WHERE s.eleve = ?1 ORDER BY l.rid"
        : ressource == "parents"
            ? "SELECT l.charge FROM enfants e CROSS JOIN lignes l ON l.ressource = 'parents' AND l.id = e.parent"
              " WHERE e.eleve = ?1 ORDER BY l.rid"
            : nullptr;
    // Only enrolments, absences and parents have a table that leads from a pupil to the rows; any
    // other resource gives an empty list, not an error.
    if (!sql) return resultat;
    auto q = base_.preparer(sql);
    q.lier(1, eleve);
    while (q.pas())
        if (auto v = decoder(q.vue(0))) resultat.push_back(std::move(*v));
    return resultat;
}

// Gives candidates rather than a final answer. It takes enrolments now in another class whose stay
// holds a list `paliers` and contains the identifier of `classe` anywhere in its text. The
// identifier may stand in another part of the stay, so the caller still has to read the row.
std::vector<Json> Lignes::partis_de_la_classe(std::string_view ecole, std::string_view annee, std::string_view classe) {
    std::vector<Json> resultat;
    // The stay's text holds the class left by its identifier; the row read whole tells the rest.
    auto q = base_.preparer("SELECT l.charge FROM sommes_inscriptions s CROSS JOIN lignes l ON l.ressource ="
                            " 'inscriptions' AND l.id = s.id WHERE s.ecole = ?1 AND s.annee = ?2 AND s.classe <> ?3"
                            " AND instr(s.sejour, '\"paliers\"') > 0 AND instr(s.sejour, ?3) > 0 ORDER BY l.rid");
    q.lier(1, ecole).lier(2, annee).lier(3, classe);
    while (q.pas())
        if (auto v = decoder(q.vue(0))) resultat.push_back(std::move(*v));
    return resultat;
}

// Removes the row with its counts and figures and leaves a mark with its school and the moment.
// The school is read beforehand because the mark needs it once the row is gone. An unknown
// identifier changes nothing and leaves no mark.
void Lignes::supprimer(std::string_view ressource, std::string_view id) {
    std::optional<std::string> ecole;
    {
        std::optional<std::string> lien;
        auto q = base_.preparer("SELECT ecole, lien FROM lignes WHERE ressource = ?1 AND id = ?2");
        q.lier(1, ressource).lier(2, id);
        if (!q.pas()) return;
        if (!q.nul(0)) ecole = q.texte(0);
        if (!q.nul(1)) lien = q.texte(1);
        if (comptee(ressource)) {
            compter_ligne(ressource, ecole, lien, -1);
        }
    }
    auto d = base_.preparer("DELETE FROM lignes WHERE ressource = ?1 AND id = ?2");
    d.lier(1, ressource).lier(2, id);
    d.faire();
    effacer_sommes(ressource, id);
    auto s =
        base_.preparer("INSERT OR REPLACE INTO supprimes (ressource, id, ecole, supprime_us) VALUES (?1, ?2, ?3, ?4)");
    s.lier(1, ressource).lier(2, id);
    if (ecole)
        s.lier(3, *ecole);
    else
        s.lier_nul(3);
    s.lier(4, temps_.estampille());
    s.faire();
}

// Tells whether a row of `source` other than `sauf` refers to `id` through `cle`, stopping at the
// first found. With `liste` the key holds an array and its elements are compared. An unsuitable
// key answers false.
bool Lignes::reference(std::string_view source, std::string_view cle, bool liste, std::string_view id,
                       std::string_view sauf) {
    if (!cle_sure(cle)) return false;
    // Through `lien`, a departed pupil does not count as referring to his class, because his
    // column is null. The statement leaves ?2 unused so that the other numbers match those of the
    // statements below.
    if (!liste && au_lien(source, cle)) {
        auto q = base_.preparer("SELECT 1 FROM lignes WHERE ressource = ?1 AND lien = ?3 AND id <> ?4 LIMIT 1");
        q.lier(1, source).lier(3, id).lier(4, sauf);
        return q.pas();
    }
    auto q = base_.preparer(
        liste ? "SELECT 1 FROM lignes WHERE ressource = ?1 AND id <> ?4 AND EXISTS (SELECT 1 FROM"
                " json_each(lignes.charge, '$.' || ?2) WHERE json_each.value = ?3) LIMIT 1"
              : "SELECT 1 FROM lignes WHERE ressource = ?1 AND id <> ?4 AND json_extract(charge, '$.' || ?2) = ?3"
                " LIMIT 1");
    q.lier(1, source).lier(2, cle).lier(3, id).lier(4, sauf);
    return q.pas();
}

std::vector<Json> Lignes::referencants(std::string_view source, std::string_view cle, bool liste, std::string_view id) {
    std::vector<Json> resultat;
    if (!cle_sure(cle)) return resultat;
    // Chooses among four ways of finding the rows: the column `lien`, the index on `eleve`, the
    // elements of a list, or the value of any other key. The last two read the JSON of all the
    // resource's rows. Only these two have the key as ?2, hence the separate binding below.
    const bool au_lien_ = !liste && au_lien(source, cle);
    // A pupil's rows (his marks, cards, enrolments, absences of every term) are looked up by a
    // class's ranking for each of its pupils: the key written into the statement, so that the
    // index on its value serves them rather than a reading of every row.
    const bool par_eleve = !liste && !au_lien_ && cle == "eleve";
    auto q = base_.preparer(
        au_lien_    ? "SELECT charge FROM lignes WHERE ressource = ?1 AND lien = ?3 ORDER BY rid"
        : par_eleve ? "SELECT charge FROM lignes WHERE ressource = ?1 AND json_extract(charge, '$.eleve') = ?3"
                      " ORDER BY rid"
        : liste     ? "SELECT charge FROM lignes WHERE ressource = ?1 AND EXISTS (SELECT 1 FROM"
                      " json_each(lignes.charge, '$.' || ?2) WHERE json_each.value = ?3) ORDER BY rid"
                    : "SELECT charge FROM lignes WHERE ressource = ?1 AND json_extract(charge, '$.' || ?2) = ?3"
                      " ORDER BY rid");
    q.lier(1, source).lier(3, id);
    if (!au_lien_ && !par_eleve) q.lier(2, cle);
    while (q.pas())
        if (auto v = decoder(q.vue(0))) resultat.push_back(std::move(*v));
    return resultat;
}

void Lignes::poser_fichier(std::string_view ressource, std::string_view id, std::string_view cle,
                           std::string_view base64) {
    // One file per resource, identifier and key: storing it again replaces the former content.
    auto q = base_.preparer("INSERT OR REPLACE INTO fichiers (ressource, id, cle, base64) VALUES (?1, ?2, ?3, ?4)");
    q.lier(1, ressource).lier(2, id).lier(3, cle).lier(4, base64);
    q.pas();
}

std::optional<std::string> Lignes::fichier(std::string_view ressource, std::string_view id, std::string_view cle) {
    auto q = base_.preparer("SELECT base64 FROM fichiers WHERE ressource = ?1 AND id = ?2 AND cle = ?3");
    q.lier(1, ressource).lier(2, id).lier(3, cle);
    if (!q.pas()) return std::nullopt;
    return std::string(q.vue(0));
}

// Returns one page of rows as the text of a JSON array, joined from the stored texts without
// parsing them. Parameter numbers are fixed: ?1 the resource, ?2 the date, ?3 the school, ?4 the
// position, ?5 the limit, and the classes from ?6 on. An absent filter leaves its number unused,
// so the others need no renumbering.
Lignes::Page Lignes::page(std::string_view ressource, const Filtre& filtre, std::int64_t apres, int taille) {
    Page p;
    std::string conditions = " WHERE ressource = ?1";
    if (filtre.depuis_us) conditions += " AND modifie_us >= ?2";
    if (filtre.ecole)
        conditions += " AND (ecole = ?3 OR ecole IS NULL" +
                      std::string(de_plusieurs_ecoles(ressource) ? ecoles_nommees("= ?3") : "") + ")";
    if (filtre.classes) {
        // The literal at the head of the list lets each class, the first included, be added with a
        // comma before it, and keeps the list well formed when no class is given.
        conditions += " AND json_extract(charge, '$.classe') IN (''";
        for (std::size_t i = 0; i < filtre.classes->size(); ++i) conditions += ", ?" + std::to_string(6 + i);
        conditions += ")";
    }
    const auto lier = [&](Base::Instruction& q) {
        q.lier(1, ressource);
        if (filtre.depuis_us) q.lier(2, *filtre.depuis_us);
        if (filtre.ecole) q.lier(3, *filtre.ecole);
        if (filtre.classes)
            for (std::size_t i = 0; i < filtre.classes->size(); ++i)
                q.lier(static_cast<int>(6 + i), (*filtre.classes)[i]);
    };
    {
        // Counted without the position, so the total covers the whole filter and does not shrink
        // from page to page.
        auto q = base_.preparer("SELECT count(*) FROM lignes" + conditions);
        lier(q);
        if (q.pas()) p.total = q.entier(0);
    }
    auto q = base_.preparer("SELECT rid, charge FROM lignes" + conditions + " AND rid > ?4 ORDER BY rid LIMIT ?5");
    lier(q);
    // Asks for one row more than the page holds, only to learn whether another page follows. With
    // a size of 2 and rows 5, 7 and 9, the page has 5 and 7, the third row sets `apres` to 7, and
    // the next call starts after 7. When no extra row comes, `apres` is left as it was created.
    q.lier(4, apres).lier(5, static_cast<std::int64_t>(taille) + 1);
    p.resultats.push_back('[');
    std::int64_t dernier = apres;
    while (q.pas()) {
        if (p.nombre == taille) {
            p.apres = dernier;
            break;
        }
        if (p.nombre > 0) p.resultats.push_back(',');
        p.resultats.append(q.vue(1));
        dernier = q.entier(0);
        ++p.nombre;
    }
    p.resultats.push_back(']');
    return p;
}

namespace {

// The conditions of `dans` after `WHERE ressource = ?1`, their values bound from ?2 on.
std::string conditions_dans(const Lignes::Dans& dans) {
    std::string sql;
    // Numbers the placeholders across both lists: two schools and one year give `ecole IN (?2,
    // ?3)` and `annee IN (?4)`. `lier_dans` walks the lists in the same order and has to change
    // with this. An absent list sets no condition, while an empty one matches nothing, and rows
    // without a school are not matched by a list of schools.
    int n = 2;
    const auto liste = [&](const char* colonne, std::size_t taille) {
        sql += std::string(" AND ") + colonne + " IN (";
        for (std::size_t i = 0; i < taille; ++i) sql += (i ? ", ?" : "?") + std::to_string(n++);
        sql += ")";
    };
    if (dans.ecoles) liste("ecole", dans.ecoles->size());
    if (dans.annees) liste("annee", dans.annees->size());
    return sql;
}

void lier_dans(Base::Instruction& q, const Lignes::Dans& dans) {
    int n = 2;
    if (dans.ecoles)
        for (const std::string& e : *dans.ecoles) q.lier(n++, e);
    if (dans.annees)
        for (const std::string& a : *dans.annees) q.lier(n++, a);
}

}  // namespace

namespace {

// A value of a row as `->` gives it (its JSON text; none when the row has no such key), read
// without the general parser for the common cases: a plain text, a whole number, true, false, null.
Json valeur_de(std::string_view t, bool absente) {
    if (absente) return Json();
    // A quoted text with no backslash has nothing to decode, so what lies between the quotes is
    // the value itself.
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"' && t.find('\\') == std::string_view::npos)
        return Json(std::string(t.substr(1, t.size() - 2)));
    // Fewer than 19 characters means at most 18 digits, which fit in a `long long`, so `stoll`
    // cannot overflow. Longer numbers and decimals such as 12.5 go to the general parser.
    if (!t.empty() && t.size() < 19) {
        bool chiffres = true;
        for (std::size_t i = t[0] == '-' ? 1 : 0; i < t.size() && chiffres; ++i) chiffres = t[i] >= '0' && t[i] <= '9';
        if (chiffres && t != "-") return Json(std::stoll(std::string(t)));
    }
    if (t == "true" || t == "false") return Json(t == "true");
    if (t == "null") return Json();
    auto v = json::lire(t);
    return v ? std::move(*v) : Json();
}

}  // namespace

// Returns one object per row with just the keys asked, in the order of `rid`. The column `resume`
// is used when it holds all of them, otherwise the values are extracted from the JSON. In both
// cases a key the row lacks is present with a null value.
std::vector<Json> Lignes::extraits(std::string_view ressource, const std::vector<std::string>& cles, const Dans& dans) {
    std::vector<Json> resultat;
    if (const auto r = RESUMES().find(ressource); r != RESUMES().end() && resume_tient(ressource, cles)) {
        // The keys asked, by their place in the summary.
        std::vector<std::size_t> places;
        for (const std::string& cle : cles)
            places.push_back(
                static_cast<std::size_t>(std::find(r->second.begin(), r->second.end(), cle) - r->second.begin()));
        auto q =
            base_.preparer("SELECT resume FROM lignes WHERE ressource = ?1" + conditions_dans(dans) + " ORDER BY rid");
        q.lier(1, ressource);
        lier_dans(q, dans);
        std::vector<std::string_view> morceaux;
        while (q.pas()) {
            std::string_view t = q.vue(0);
            morceaux.clear();
            // Cuts the summary at its separators without copying. The pieces point into the text
            // of the current row, so they are turned into values before the next row is read.
            for (std::size_t fin; (fin = t.find(SEPARATEUR)) != std::string_view::npos; t.remove_prefix(fin + 1))
                morceaux.push_back(t.substr(0, fin));
            morceaux.push_back(t);
            Json objet = Json::object();
            for (std::size_t i = 0; i < cles.size(); ++i) {
                // A summary with fewer pieces than expected gives null for the keys beyond its end
                // instead of reading past it.
                const std::string_view v = places[i] < morceaux.size() ? morceaux[places[i]] : std::string_view();
                objet[cles[i]] = valeur_de(v, v.empty());
            }
            resultat.push_back(std::move(objet));
        }
        return resultat;
    }
    std::vector<std::string> sures;
    std::string colonnes;
    for (const std::string& cle : cles) {
        if (!cle_sure(cle)) continue;
        colonnes += (sures.empty() ? "charge -> '$." : ", charge -> '$.") + cle + "'";
        sures.push_back(cle);
    }
    // With no usable key the statement still needs a column. Selecting 1 keeps one empty object
    // per row, so the length of the result remains the number of rows.
    if (sures.empty()) colonnes = "1";
    auto q = base_.preparer("SELECT " + colonnes + " FROM lignes WHERE ressource = ?1" + conditions_dans(dans) +
                            " ORDER BY rid");
    q.lier(1, ressource);
    lier_dans(q, dans);
    while (q.pas()) {
        Json objet = Json::object();
        for (std::size_t i = 0; i < sures.size(); ++i) {
            const int k = static_cast<int>(i);
            objet[sures[i]] = valeur_de(q.vue(k), q.nul(k));
        }
        resultat.push_back(std::move(objet));
    }
    return resultat;
}

std::vector<Json> Lignes::toutes_dans(std::string_view ressource, const Dans& dans) {
    std::vector<Json> resultat;
    auto q = base_.preparer("SELECT charge FROM lignes WHERE ressource = ?1" + conditions_dans(dans) + " ORDER BY rid");
    q.lier(1, ressource);
    lier_dans(q, dans);
    while (q.pas())
        if (auto v = decoder(q.vue(0))) resultat.push_back(std::move(*v));
    return resultat;
}

// Applies the conditions of `toutes_dans` without reading the JSON. The count can exceed the
// length of that list when a stored text does not decode.
std::int64_t Lignes::compter_dans(std::string_view ressource, const Dans& dans) {
    auto q = base_.preparer("SELECT count(*) FROM lignes WHERE ressource = ?1" + conditions_dans(dans));
    q.lier(1, ressource);
    lier_dans(q, dans);
    return q.pas() ? q.entier(0) : 0;
}

// Reads the rows of a resource in batches, with no filter, asking for one row more than `taille`
// to set `encore`. Unlike `page`, it always gives a position: `dernier` is the `rid` of the last
// row returned, or `apres` itself when there is none, so the caller can resume from it later.
Lignes::Lot Lignes::suite(std::string_view ressource, std::int64_t apres, int taille) {
    Lot l;
    l.dernier = apres;
    auto q = base_.preparer("SELECT rid, charge FROM lignes WHERE ressource = ?1 AND rid > ?2 ORDER BY rid LIMIT ?3");
    q.lier(1, ressource).lier(2, apres).lier(3, static_cast<std::int64_t>(taille) + 1);
    l.resultats.push_back('[');
    while (q.pas()) {
        if (l.nombre == taille) {
            l.encore = true;
            break;
        }
        if (l.nombre > 0) l.resultats.push_back(',');
        l.resultats.append(q.vue(1));
        l.dernier = q.entier(0);
        ++l.nombre;
    }
    l.resultats.push_back(']');
    return l;
}

std::int64_t Lignes::compter(std::string_view ressource, std::int64_t apres, const std::vector<std::string>* ecoles) {
    std::string sql = "SELECT count(*) FROM lignes WHERE ressource = ?1 AND rid > ?2";
    // A null pointer counts the rows of all schools. An empty list counts only the rows that
    // belong to no school, and a filled one adds those of the schools named.
    if (ecoles) {
        sql += " AND (ecole IS NULL";
        if (!ecoles->empty()) {
            std::string parmi = "IN (";
            for (std::size_t i = 0; i < ecoles->size(); ++i) parmi += (i ? ", ?" : "?") + std::to_string(i + 3);
            parmi += ")";
            sql += " OR ecole " + parmi;
            if (de_plusieurs_ecoles(ressource)) sql += ecoles_nommees(parmi);
        }
        sql += ")";
    }
    auto q = base_.preparer(sql);
    q.lier(1, ressource).lier(2, apres);
    if (ecoles)
        for (std::size_t i = 0; i < ecoles->size(); ++i) q.lier(static_cast<int>(i + 3), (*ecoles)[i]);
    return q.pas() ? q.entier(0) : 0;
}

// Lists the deletions from the oldest, `max` at most, from the date of the filter or from the
// beginning. The date is inclusive, so a deletion at that very moment is given again. The classes
// of the filter have no effect, because a mark keeps only the school.
std::vector<std::string> Lignes::supprimes(std::string_view ressource, const Filtre& filtre, int max) {
    std::vector<std::string> ids;
    std::string sql = "SELECT id FROM supprimes WHERE ressource = ?1 AND supprime_us >= ?2";
    if (filtre.ecole) sql += " AND (ecole = ?3 OR ecole IS NULL)";
    sql += " ORDER BY supprime_us LIMIT ?4";
    auto q = base_.preparer(sql);
    q.lier(1, ressource).lier(2, filtre.depuis_us.value_or(0));
    if (filtre.ecole) q.lier(3, *filtre.ecole);
    q.lier(4, static_cast<std::int64_t>(max));
    while (q.pas()) ids.push_back(q.texte(0));
    return ids;
}

// The latest moment written in the base, looking at deletions as well as rows, since the last
// change may be either: a row at 100 and a deletion at 120 give 120. An empty base gives 0.
std::int64_t Lignes::derniere_estampille() {
    auto q = base_.preparer("SELECT max(coalesce((SELECT max(modifie_us) FROM lignes), 0),"
                            " coalesce((SELECT max(supprime_us) FROM supprimes), 0))");
    return q.pas() ? q.entier(0) : 0;
}

}  // namespace instance
