// The search across the school, on both roads: over a function that lists rows, and over the
// mirror's tables where SQLite folds and tests the values. Every rule is checked on both, and the
// two are compared on a generated school.
#include "recherche.h"
#include "erreurs.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <map>
#include <memory>

using namespace recherche;

namespace {

using Lignes = std::map<QString, std::vector<Json>>;

// Keeps the order of the results, so a comparison with this list checks the ranking as well as the
// content.
QStringList titres(const QList<Resultat>& l) {
    QStringList t;
    for (const Resultat& r : l)
        t.append(r.titre);
    return t;
}

// Merges only neighbours of the same resource. If the results of one resource were split into two
// runs, its name would appear twice and the comparison would fail, so this also checks the
// grouping.
QStringList ressources_de(const QList<Resultat>& l) {
    QStringList t;
    for (const Resultat& r : l)
        if (t.isEmpty() || t.last() != r.ressource)
            t.append(r.ressource);
    return t;
}

// Turns "pieces-comptables" into "r_pieces_comptables": a hyphen in an unquoted SQL name would be
// read as a minus sign.
std::string table_de(const QString& ressource) {
    std::string t = "r_" + ressource.toStdString();
    for (char& c : t)
        if (c == '-')
            c = '_';
    return t;
}

// A mirror base in memory, with the resource tables as the mirror lays them out.
class Base {
public:
    // With the default name each object has a private base that disappears with its connection.
    // Tests that need two connections on the same data pass a file name instead.
    explicit Base(const QString& fichier = ":memory:") {
        if (sqlite3_open(fichier.toUtf8().constData(), &base_) != SQLITE_OK)
            throw std::runtime_error("base");
    }
    ~Base() { sqlite3_close(base_); }
    sqlite3* get() const { return base_; }

    // Turns an SQLite failure into an exception, so a broken set-up stops the test instead of
    // leaving it to search a half-built base.
    void executer(const std::string& sql) const {
        char* erreur = nullptr;
        if (sqlite3_exec(base_, sql.c_str(), nullptr, nullptr, &erreur) != SQLITE_OK) {
            // The message is copied before it is freed, because sqlite3_exec allocates it and
            // leaves its release to the caller.
            const std::string m = erreur ? erreur : "?";
            sqlite3_free(erreur);
            throw std::runtime_error(m);
        }
    }
    // The key joins account and identifier, so two accounts may hold the same id without replacing
    // each other's row. Creation is skipped when the table exists, which lets poser call this
    // every time.
    void table(const QString& ressource) const {
        executer("CREATE TABLE IF NOT EXISTS " + table_de(ressource) +
                 " (compte TEXT NOT NULL, id TEXT NOT NULL, ecole_id TEXT, updated_at TEXT, charge TEXT NOT NULL, "
                 "local INTEGER NOT NULL DEFAULT 0, generation INTEGER, PRIMARY KEY (compte, id))");
    }
    // Stores rows as the mirror does: the JSON compact with raw UTF-8, or in another writer's form.
    void poser(const QString& ressource, const std::vector<Json>& lignes, const std::string& compte = "c",
               int retrait = -1) const {
        // Creates the table first, since the INSERT below cannot be prepared without it. One
        // statement then serves all the rows, and a row with the same account and id replaces the
        // old one.
        table(ressource);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(base_,
                           ("INSERT OR REPLACE INTO " + table_de(ressource) +
                            " (compte, id, ecole_id, updated_at, charge) VALUES (?, ?, ?, '', ?)")
                               .c_str(),
                           -1, &st, nullptr);
        for (const Json& l : lignes) {
            // A negative indent gives the compact form. With 2, dump adds line breaks and a space
            // after each colon, the way another writer might store the same row.
            const std::string charge = retrait < 0 ? json::compact(l) : l.dump(retrait);
            // A text identifier is used as it is, a number by its digits (7 gives "7"), and a row
            // without one takes the next counter value, because the column may not be null. The
            // JSON itself is left without an id.
            const std::string id = l.contains("id")
                                       ? (l["id"].is_string() ? l["id"].get<std::string>() : l["id"].dump())
                                       : std::to_string(++sans_id_);
            std::string ecole;
            // Takes the first of the two keys that holds non-empty text, so an empty "ecole" still
            // lets "ecole_id" be used. A list under "ecoles" is not looked at and leaves the
            // column null.
            for (const char* cle : {"ecole", "ecole_id"})
                if (l.contains(cle) && l[cle].is_string() && !l[cle].get<std::string>().empty()) {
                    ecole = l[cle].get<std::string>();
                    break;
                }
            // SQLITE_TRANSIENT makes SQLite copy the text while binding, so the statement never
            // depends on how long these local strings live.
            sqlite3_bind_text(st, 1, compte.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, id.c_str(), -1, SQLITE_TRANSIENT);
            // A row without a school gets NULL, not empty text, so that the column keeps "no
            // school" apart from any identifier.
            if (ecole.empty())
                sqlite3_bind_null(st, 3);
            else
                sqlite3_bind_text(st, 3, ecole.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, charge.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(base_));
            // A statement that has been stepped must be reset before new values can be bound.
            // Reset keeps the old bindings, but all four are bound again for the next row.
            sqlite3_reset(st);
        }
        // SQLite refuses to close a connection that still has unfinalised statements, so this must
        // come before the destructor runs.
        sqlite3_finalize(st);
    }

private:
    sqlite3* base_ = nullptr;
    // Mutable because poser is const. It runs on across calls and tables, so two rows without an
    // id never get the same generated key within one base.
    mutable int sans_id_ = 0;
};

// Selects the road for a parameterised test: a function that returns rows, or SQLite tables
// holding the same rows.
enum class Route { liste, miroir };

// Runs a search on the chosen road over the same rows.
class Recherche : public ::testing::TestWithParam<Route> {
protected:
    // Filled by each test before it searches. The map sorts its keys, so on the mirror road tables
    // are created alphabetically, and a result order that follows the targets cannot come from the
    // order of creation.
    Lignes lignes;
    // Counts the resources asked for on the list road. The mirror road never touches it, so there
    // it stays at 0.
    int appels = 0;

    // Has the same name as the function under test and hides it inside the fixture, hence the
    // qualified calls below.
    QList<Resultat> chercher(const QString& terme, const QStringList& seules = {}) {
        if (GetParam() == Route::liste) {
            return recherche::chercher(
                [this](const QString& r) {
                    // Counts the request before looking it up, so even a resource without rows is
                    // counted. An unknown one gives an empty list, as a missing table does on the
                    // other road.
                    ++appels;
                    const auto i = lignes.find(r);
                    return i == lignes.end() ? std::vector<Json>() : i->second;
                },
                terme, seules);
        }
        // A new base is filled for each search, so a test may change its rows between two calls
        // and both roads see the change.
        Base base;
        for (const auto& [r, l] : lignes)
            base.poser(r, l);
        // The account must be the one poser uses by default, or no row would be visible.
        return recherche::chercher(base.get(), {.compte = "c"}, terme, seules);
    }
};

// Derives the identifier and the matricule from the number: 2 gives "e2" and "M2". Searching "m2"
// therefore reaches one known pupil through the matricule alone.
Json eleve(int n, const char* nom, const char* classe = "6e A") {
    return {{"id", "e" + std::to_string(n)},
            {"nom_complet", nom},
            {"matricule", "M" + std::to_string(n)},
            {"classe_nom", classe}};
}

} // namespace

// Runs every TEST_P of the fixture once per road. The name function puts the road in the test's
// name, so a failure shows which one broke.
INSTANTIATE_TEST_SUITE_P(Routes, Recherche, ::testing::Values(Route::liste, Route::miroir),
                         [](const auto& info) { return info.param == Route::liste ? "Liste" : "Miroir"; });

TEST_P(Recherche, TermesTropCourts) {
    lignes["eleves"] = {eleve(1, "A B"), eleve(2, "Éa")};
    // Length is counted in letters after trimming: "é" is two bytes in UTF-8 but still one letter,
    // and "  a  " is no longer than "a".
    for (const char* terme : {"", "a", "  a  ", "   ", "é", "\t"})
        EXPECT_TRUE(chercher(terme).isEmpty()) << terme;
    // Terms that are too short are turned away before any resource is listed.
    EXPECT_EQ(appels, 0);
    // Two letters apart: both must be there.
    EXPECT_EQ(titres(chercher("a b")), QStringList{"A B"});
    EXPECT_EQ(titres(chercher("b a")), QStringList{"A B"});
    // As one word the two letters must touch, so "A B" is not found, while the accent of "Éa" is
    // ignored.
    EXPECT_EQ(titres(chercher("ea")), QStringList{"Éa"});
}

TEST_P(Recherche, MotsPlisPartoutDansLesValeurs) {
    lignes["eleves"] = {eleve(1, "Aïssata Traoré", "Sixième A"), eleve(2, "Moussa Diarra"),
                        eleve(3, "Jean-François N'Diaye")};
    // The class has the same name as the first pupil's class. Only the class may be found, which
    // shows that a pupil's class name is not searched.
    lignes["classes"] = {{{"id", "k1"}, {"nom", "Sixième A"}, {"niveau_nom", "6e"}, {"ecole_nom", "Lycée"}}};
    const QStringList attendu = {"Sixième A"};
    // Each word is looked for on its own, in any order and anywhere inside a value: "ème six"
    // folds to "eme" and "six", both contained in "sixieme".
    for (const char* terme : {"SIXIEME", "sixieme", "Sixième", "a sixieme", "ème six", "XIÈ"})
        EXPECT_EQ(titres(chercher(terme)), attendu) << terme;
    EXPECT_EQ(titres(chercher("traore AISSATA")), QStringList{"Aïssata Traoré"});
    EXPECT_EQ(titres(chercher("FRANÇOIS n'di")), QStringList{"Jean-François N'Diaye"});
    // The matricule is searched: it finds the pupil; the class name is only shown.
    const QList<Resultat> m = chercher("m2");
    // Asserted because the next line reads the first element.
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0], (Resultat{.ressource = "eleves",
                              .genre = "Élève",
                              .identifiant = "e2",
                              .titre = "Moussa Diarra",
                              .sous_titre = "6e A · M2"}));
    // "ssata" is in one pupil and "diarra" in another. All words must be found in the same row.
    EXPECT_TRUE(chercher("ssata diarra").isEmpty());
}

TEST_P(Recherche, PlafondsParCible) {
    std::vector<Json> eleves, parents;
    // Fifty matches on each side exceed both caps, so the counts below come from the limits and
    // not from the data.
    for (int i = 0; i < 50; ++i) {
        eleves.push_back(eleve(i, "Konaté élève"));
        parents.push_back({{"id", "p" + std::to_string(i)}, {"nom_complet", "Famille Konaté"}});
    }
    lignes["eleves"] = eleves;
    lignes["parents"] = parents;
    const QList<Resultat> tout = chercher("konate");
    // Without a restriction each resource gives at most 8 results: 8 pupils and 8 families out of
    // 50 each.
    ASSERT_EQ(tout.size(), 16);
    EXPECT_EQ(ressources_de(tout), (QStringList{"eleves", "parents"}));
    // The first eight in the order of the rows.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(tout[i].identifiant, "e" + QString::number(i));
    const QList<Resultat> familles = chercher("konate", {"parents"});
    // Searched alone, a resource may give up to 40.
    EXPECT_EQ(familles.size(), 40);
    EXPECT_EQ(ressources_de(familles), QStringList{"parents"});
    // An unknown resource narrows the search to nothing; it is not dropped in a way that would
    // widen it to all.
    EXPECT_TRUE(chercher("konate", {"inconnue"}).isEmpty());
}

TEST_P(Recherche, UnePersonneUneFois) {
    lignes["eleves"] = {eleve(1, "Awa Coulibaly")};
    // Six rows for the same name. i1 points to e1, already found as a pupil, and i2 and i3 share
    // e2, so only the first of them counts. A missing or null pupil cannot be matched to a person,
    // so i4 and i5 both stay.
    lignes["inscriptions"] = {
        {{"id", "i1"}, {"eleve", "e1"}, {"eleve_nom", "Awa Coulibaly"}, {"classe_nom", "5e"}},
        {{"id", "i2"}, {"eleve", "e2"}, {"eleve_nom", "Awa Coulibaly"}, {"classe_nom", "5e"}},
        {{"id", "i3"}, {"eleve", "e2"}, {"eleve_nom", "Awa Coulibaly"}, {"classe_nom", "4e"}},
        {{"id", "i4"}, {"eleve_nom", "Awa Coulibaly"}, {"statut_libelle", "Validée"}},
        {{"id", "i5"}, {"eleve", nullptr}, {"eleve_nom", "Awa Coulibaly"}},
        {{"id", "i6"}, {"eleve", "e3"}, {"eleve_nom", "Awa Coulibaly"}},
    };
    const QList<Resultat> r = chercher("coulibaly");
    QStringList ids;
    for (const Resultat& x : r)
        ids.append(x.identifiant);
    // i1 belongs to a pupil found; i3 is the second enrolment of e2; those without a pupil stay.
    EXPECT_EQ(ids, (QStringList{"e1", "i2", "i4", "i5", "i6"}));
    // The person is the pupil's identifier, not that of the enrolment, and is empty when the row
    // names no pupil.
    EXPECT_EQ(r[1].personne, "e2");
    EXPECT_EQ(r[2].personne, "");
    EXPECT_EQ(r[2].sous_titre, "Validée");
    // Passed-over rows do not count towards the cap.
    std::vector<Json> beaucoup;
    // Twenty rows of e1, already shown, come before the one that matters. With a cap of 8,
    // counting the rows passed over would end the search before "z", the twenty-first.
    for (int i = 0; i < 20; ++i)
        beaucoup.push_back({{"id", "j" + std::to_string(i)}, {"eleve", "e1"}, {"eleve_nom", "Awa Coulibaly"}});
    beaucoup.push_back({{"id", "z"}, {"eleve", "e9"}, {"eleve_nom", "Awa Coulibaly"}});
    lignes["inscriptions"] = beaucoup;
    EXPECT_EQ(chercher("coulibaly").last().identifiant, "z");
}

TEST_P(Recherche, TitreEtLigneDeDetail) {
    // Each row matches on its reference, which is never the title. The receipt number is the title
    // when it holds something; empty text and false give way to the identifier, and the last row
    // has neither.
    lignes["encaissements"] = {
        {{"id", "r1"}, {"numero_recu", 1042}, {"reference", "WAVE-77"}, {"eleve_nom", "Awa"}, {"montant", 0}},
        {{"id", "r2"}, {"numero_recu", ""}, {"reference", "WAVE-78"}, {"montant", 25000}},
        {{"id", "r3"}, {"numero_recu", false}, {"reference", "WAVE-79"}},
        {{"reference", "WAVE-80"}},
    };
    lignes["produits"] = {{{"id", 7}, {"nom", "Tenue WAVE"}, {"type_libelle", ""}, {"prix_vente", 4500.5}}};
    const QList<Resultat> r = chercher("wave");
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(r[0].titre, "1042");
    // The amount of 0 is left out of the detail line, while the 25000 of the next row is shown.
    EXPECT_EQ(r[0].sous_titre, "Awa");
    EXPECT_EQ(r[1].titre, "r2");
    EXPECT_EQ(r[1].sous_titre, "25000");
    EXPECT_EQ(r[2].titre, "r3");
    EXPECT_EQ(r[2].sous_titre, "");
    EXPECT_EQ(r[3].titre, "");
    // On the mirror road poser gave this row a generated key, yet the result must stay empty: the
    // identifier comes from the stored JSON, not from the table's id column.
    EXPECT_EQ(r[3].identifiant, "");
    // The empty type leaves no stray separator before the price, and the numeric id 7 becomes
    // text.
    EXPECT_EQ(r[4], (Resultat{.ressource = "produits",
                              .genre = "Produit",
                              .identifiant = "7",
                              .titre = "Tenue WAVE",
                              .sous_titre = "4500.5"}));
    // A receipt is found by its number too.
    EXPECT_EQ(titres(chercher("1042")), QStringList{"1042"});
}

TEST_P(Recherche, ToutesLesCiblesDansLOrdre) {
    // Builds one row per target from the target's own keys, so a target added to the table is
    // covered without changing this loop.
    for (const Cible& c : CIBLES()) {
        Json ligne = {{"id", c.ressource.toStdString()}};
        for (const QString& cle : c.cles)
            ligne[cle.toStdString()] = "x";
        // Must follow the loop above, which sets this key to "x" as well. The first key is the one
        // searched here, and the resource name in it makes each title unique.
        ligne[c.cles.first().toStdString()] = "Zébulon " + c.ressource.toStdString();
        lignes[c.ressource] = {ligne};
    }
    QStringList attendu;
    for (const Cible& c : CIBLES())
        attendu.append(c.ressource);
    const QList<Resultat> r = chercher("zebulon");
    EXPECT_EQ(ressources_de(r), attendu);
    // There is one result per target, so index 6 is the seventh target.
    EXPECT_EQ(r[6].genre, "Compte");
    // Both resources contain the first word, but only one also contains the second.
    EXPECT_EQ(titres(chercher("zebulon matieres", {"matieres", "eleves"})), QStringList{"Zébulon matieres"});
}

TEST(RechercheTables, ContexteDUnEcran) {
    // The "r:" prefix is removed before the lookup, and "pieces" is a second name for the same
    // target. A screen whose resource is not a search target, such as notes, gives an empty
    // context.
    EXPECT_EQ(contexte_de("r:pieces-comptables"), "pieces-comptables");
    EXPECT_EQ(contexte_de("pieces"), "pieces-comptables");
    EXPECT_EQ(contexte_de("eleves"), "eleves");
    EXPECT_EQ(contexte_de("r:inscriptions"), "inscriptions");
    EXPECT_EQ(contexte_de("r:notes"), "");
    EXPECT_EQ(contexte_de("accueil"), "");
    EXPECT_EQ(contexte_de("emploi_du_temps"), "");
    EXPECT_EQ(contexte_de(""), "");
    // The prefix can be chosen by the caller; here "m/" takes the place of "r:".
    EXPECT_EQ(contexte_de("m/eleves", "m/"), "eleves");
    EXPECT_EQ(CIBLES().size(), 12);
    EXPECT_EQ(LIBELLES().size(), 12);
    EXPECT_EQ(LIBELLES().value("parents"), "Familles");
}

TEST(RechercheMiroir, CompteEcoleEtAnnee) {
    Base base;
    // Covers the ways a row can state its school and year: a single value, a list, an empty list,
    // or nothing. The cases below show that an empty list does not mean the same for schools as
    // for years.
    base.poser("eleves", {
                             {{"id", "a"}, {"nom_complet", "Awa Sidibé"}, {"ecole", "s1"}, {"annee_scolaire", "y1"}},
                             {{"id", "b"}, {"nom_complet", "Bintou Sidibé"}, {"ecole", "s2"}, {"annee_scolaire", "y1"}},
                             {{"id", "c"}, {"nom_complet", "Cheick Sidibé"}, {"annee_scolaire", "y2"}},
                             {{"id", "d"}, {"nom_complet", "Djeneba Sidibé"}, {"ecoles", {"s2", "s3"}}},
                             {{"id", "e"}, {"nom_complet", "Ely Sidibé"}, {"ecoles", Json::array()}},
                             {{"id", "f"}, {"nom_complet", "Fanta Sidibé"}, {"annees_scolaires", {"y2"}}},
                             {{"id", "g"}, {"nom_complet", "Goundo Sidibé"}, {"annees_scolaires", Json::array()}},
                         });
    // Same table, other account: this row must never appear in the searches made for "c".
    base.poser("eleves", {{{"id", "z"}, {"nom_complet", "Zoumana Sidibé"}}}, "autre compte");
    auto vus = [&](const Portee& p) {
        QStringList ids;
        for (const Resultat& r : chercher(base.get(), p, "sidibe", {"eleves"}))
            ids.append(r.identifiant);
        return ids;
    };
    EXPECT_EQ(vus({.compte = "c"}), (QStringList{"a", "b", "c", "d", "e", "f", "g"}));
    EXPECT_EQ(vus({.compte = "autre compte"}), QStringList{"z"});
    // c, f and g name no school and stay visible everywhere; d stays because s2 is in its list.
    // The empty school list of e hides it, and a belongs to s1.
    EXPECT_EQ(vus({.compte = "c", .ecole = "s2"}), (QStringList{"b", "c", "d", "f", "g"}));
    // For years an empty list hides nothing: g stays, as do d and e, which name no year. Only a
    // and b, tied to y1, drop out.
    EXPECT_EQ(vus({.compte = "c", .annees = {"y2"}}), (QStringList{"c", "d", "e", "f", "g"}));
    // The blank and the repeated year change nothing: the result is that of y1 alone.
    EXPECT_EQ(vus({.compte = "c", .annees = {"", "y1", "y1"}}), (QStringList{"a", "b", "d", "e", "g"}));
    // Both filters must pass. d and e fit the years but not the school, while f names no school
    // and has y2.
    EXPECT_EQ(vus({.compte = "c", .ecole = "s1", .annees = {"y1", "y2"}}), (QStringList{"a", "c", "f", "g"}));
}

TEST(RechercheMiroir, LAnneeRegardeeEtLesFormesDeCharge) {
    Base base;
    // The pupil shows as he was in the viewed year: matched and detailed on that year's values.
    const Json awa = {{"id", "a"},
                      {"nom_complet", "Awa Keita"},
                      {"matricule", "M-2025"},
                      {"classe_nom", "5e B"},
                      {"par_annee", {{"y0", {{"classe_nom", "6e A"}, {"matricule", "ANCIEN-7"}}}}}};
    base.poser("eleves", {awa});
    // The matricule of y0 replaces the current one for that year, so "ancien" matches only through
    // par_annee.
    const auto r0 = chercher(base.get(), {.compte = "c", .annees = {"y0"}}, "ancien");
    ASSERT_EQ(r0.size(), 1);
    EXPECT_EQ(r0[0].sous_titre, "6e A · ANCIEN-7");
    // The replaced value can no longer be found in that year, and without a year the old one
    // cannot be found either.
    EXPECT_TRUE(chercher(base.get(), {.compte = "c", .annees = {"y0"}}, "m-2025").isEmpty());
    // value(0) gives a default result when the list is empty, so a miss fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(chercher(base.get(), {.compte = "c"}, "m-2025").value(0).sous_titre, "5e B · M-2025");
    EXPECT_TRUE(chercher(base.get(), {.compte = "c"}, "ancien").isEmpty());

    // Rows written by other writers: spaces after the colons, escaped characters, nested keys.
    base.poser("parents", {{{"id", "p1"}, {"nom_complet", "Oumou \"Maman\" Sangaré"}, {"telephone", "+223 70"}}});
    base.poser("parents", {{{"id", "p2"}, {"nom_complet", "Mariam Sangaré"}, {"telephone", "76 12"}}}, "c", 2);
    // The nested name stands before the pupil's family name in the text. A reader that took the
    // first "nom_complet" it met would wrongly find "Sangaré" here; only the top-level key counts.
    base.poser("parents", {{{"id", "p3"}, {"contact", {{"nom_complet", "Sangaré"}}}, {"nom_complet", "Sira"}}});
    auto ids = [&](const char* terme) {
        QStringList l;
        for (const Resultat& r : chercher(base.get(), {.compte = "c"}, terme, {"parents"}))
            l.append(r.identifiant);
        return l;
    };
    EXPECT_EQ(ids("sangare"), (QStringList{"p1", "p2"}));
    // The quotes are stored as escapes in the JSON, so the value must be decoded before it is
    // compared.
    EXPECT_EQ(ids("\"maman\""), QStringList{"p1"});
    // The two words come from different fields: the name and the end of "76 12".
    EXPECT_EQ(ids("mariam 12"), QStringList{"p2"});
    EXPECT_EQ(ids("sira"), QStringList{"p3"});

    // A resource never stored has no rows; a term too short reads nothing.
    EXPECT_TRUE(chercher(base.get(), {.compte = "c"}, "sangare", {"comptes"}).isEmpty());
    EXPECT_TRUE(chercher(base.get(), {.compte = "c"}, "s").isEmpty());
}

TEST(RechercheMiroir, FonctionPlatDansSQLite) {
    Base base;
    installer(base.get());
    installer(base.get()); // a second time changes nothing
    sqlite3_stmt* st = nullptr;
    // Asserted because a failed prepare leaves no statement to step. It also shows that plat is
    // registered on this connection.
    ASSERT_EQ(
        sqlite3_prepare_v2(base.get(), "SELECT plat('Élèves NOËL'), plat(12), plat(1.5), plat(NULL)", -1, &st, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))), "eleves noel");
    // Numbers are turned into text, which is how a receipt number can be matched by its digits.
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))), "12");
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))), "1.5");
    // NULL stays NULL and does not become empty text.
    EXPECT_EQ(sqlite3_column_type(st, 3), SQLITE_NULL);
    sqlite3_finalize(st);
}

TEST(RechercheMiroir, BaseIllisible) {
    Base base;
    // The table exists but lacks the columns needed, so unlike a table never created this must be
    // reported as an error.
    base.executer("CREATE TABLE r_eleves (compte TEXT)"); // no charge column
    try {
        chercher(base.get(), {.compte = "c"}, "awa");
        // Reached only if nothing was thrown; without it a silent search would let the test pass.
        FAIL() << "aucune erreur";
    } catch (const Erreur& e) {
        EXPECT_TRUE(e.message().startsWith("La recherche n'a pas pu lire la base locale")) << e.what();
    }
}

TEST(RechercheMiroir, MemesResultatsQueLaListe) {
    // A generated school, searched on both roads with terms drawn from its own values.
    const QStringList prenoms = {"Awa", "Aïssata", "Moussa", "Éloïse", "Fodé", "Jean-Noël", "Mariam", "Ousmane"};
    const QStringList noms = {"Traoré", "Diarra", "KEÏTA", "Coulibaly", "N'Diaye", "Sangaré", "Cissé", "Touré"};
    // A fixed seed gives the same school and terms on every run, so a mismatch can be reproduced.
    QRandomGenerator alea(20260101);
    auto pris = [&](const QStringList& l) { return l[alea.bounded(l.size())]; };
    Lignes lignes;
    for (int i = 0; i < 300; ++i) {
        const std::string nom = (pris(prenoms) + " " + pris(noms)).toStdString();
        lignes["eleves"].push_back({{"id", "e" + std::to_string(i)},
                                    {"nom_complet", nom},
                                    {"matricule", "MAT-" + std::to_string(1000 + i)},
                                    {"classe_nom", i % 2 ? "6e A" : "5e B"},
                                    {"date_naissance", "2012-03-0" + std::to_string(i % 9 + 1)}});
        // Pupil numbers are drawn from 400 while only 300 exist. Some enrolments therefore point
        // to no listed pupil and others share one, which exercises the one-result-per-person rule.
        lignes["inscriptions"].push_back({{"id", "i" + std::to_string(i)},
                                          {"eleve", "e" + std::to_string(alea.bounded(400))},
                                          {"eleve_nom", nom},
                                          {"statut_libelle", i % 3 ? "Validée" : ""}});
        // Every fourth reference is null and every fifth amount is 0, so both roads must agree on
        // missing and zero values too.
        lignes["encaissements"].push_back({{"id", "r" + std::to_string(i)},
                                           {"numero_recu", 5000 + i},
                                           {"reference", i % 4 ? Json("OM-" + std::to_string(i)) : Json()},
                                           {"eleve_nom", nom},
                                           {"montant", (i % 5) * 12500}});
        lignes["parents"].push_back({{"id", "p" + std::to_string(i)},
                                     {"nom_complet", (pris(prenoms) + " " + pris(noms)).toStdString()},
                                     {"telephone", "+223 7" + std::to_string(i)}});
    }
    // One base serves every search below, so anything kept from one search is in use for the next.
    Base base;
    for (const auto& [r, l] : lignes)
        base.poser(r, l);
    const recherche::Lister lister = [&](const QString& r) {
        const auto i = lignes.find(r);
        return i == lignes.end() ? std::vector<Json>() : i->second;
    };
    QStringList termes = {"awa",  "traore", "keita awa", "mat-10", "om-1", "5012",    "+223 71", "n'diaye",
                          "noel", "e j",    "ise",       "ou",     "zz",   "validee", "oumou",   "6e"};
    // Adds 24 terms made of the first 2 to 4 letters of a first name and the last 3 of a surname,
    // such as "Mou rra". They mix accents and capitals, and may match no one.
    for (int i = 0; i < 24; ++i)
        termes.append(pris(prenoms).left(2 + alea.bounded(3)) + " " + pris(noms).right(3));
    for (const QString& t : termes) {
        for (const QStringList& seules : {QStringList(), QStringList{"inscriptions", "parents"}}) {
            // The list road serves as the reference. Whole results are compared, so order, titles
            // and detail lines must agree, not only the identifiers.
            const QList<Resultat> attendu = recherche::chercher(lister, t, seules);
            EXPECT_EQ(chercher(base.get(), {.compte = "c"}, t, seules), attendu) << t.toStdString();
        }
    }
}

TEST(RechercheMiroir, LesTextesSuiventLaBase) {
    // The search texts are kept between searches; any change of the base is seen by the next one.
    soutien::DossierTemporaire dossier;
    // A file rather than memory, because a second connection must open the same base.
    const QString fichier = dossier.fichier("base-locale.sqlite3");
    Base fenetre(fichier);
    // WAL mode is recorded in the file, so the second connection uses it too. Readers and a writer
    // then do not block each other.
    fenetre.executer("PRAGMA journal_mode=WAL");
    fenetre.poser("eleves", {eleve(1, "Awa Traoré"), eleve(2, "Moussa Diarra")});
    auto ids = [&](const char* terme, const char* compte = "c") {
        QStringList l;
        for (const Resultat& r : chercher(fenetre.get(), {.compte = compte}, terme))
            l.append(r.identifiant);
        return l;
    };
    EXPECT_EQ(ids("awa"), QStringList{"e1"});

    // A write on this connection.
    fenetre.executer(R"(UPDATE r_eleves SET charge = json_set(charge, '$.nom_complet', 'Awa Keïta') WHERE id = 'e2')");
    EXPECT_EQ(ids("awa"), (QStringList{"e1", "e2"}));
    EXPECT_EQ(ids("keita"), QStringList{"e2"});

    // A commit by another connection (the synchronisation's).
    {
        // The inner block closes this connection before the next search. Outside a transaction
        // each statement commits on its own, so both changes are already in the file.
        Base synchro(fichier);
        synchro.poser("eleves", {eleve(3, "Awa Cissé")});
        synchro.executer("DELETE FROM r_eleves WHERE id = 'e1'");
    }
    EXPECT_EQ(ids("awa"), (QStringList{"e2", "e3"}));

    // What a rolled-back transaction wrote is not kept.
    fenetre.executer("BEGIN");
    // Joins the open transaction. The searches that follow must see rows not yet committed, since
    // they run on the same connection.
    fenetre.poser("eleves", {eleve(4, "Awa Sow")});
    EXPECT_EQ(ids("sow"), QStringList{"e4"});
    fenetre.executer(
        R"(UPDATE r_eleves SET charge = json_set(charge, '$.nom_complet', 'Fanta Cissé') WHERE id = 'e3')");
    // This search reads the temporary name of e3, so its text may be kept at the very moment it is
    // about to be undone.
    EXPECT_EQ(ids("fanta"), QStringList{"e3"});
    fenetre.executer("ROLLBACK");
    EXPECT_TRUE(ids("sow").isEmpty());
    // After the rollback e3 must be found under its former name again, so texts read during the
    // transaction may not outlive it.
    EXPECT_EQ(ids("awa cisse"), QStringList{"e3"});

    // Another account sees its own rows only.
    fenetre.poser("eleves", {eleve(9, "Awa Kanté")}, "d");
    EXPECT_EQ(ids("awa", "d"), QStringList{"e9"});
    // The new "Awa" stored for account "d" does not show up here, although it is in the same
    // table.
    EXPECT_EQ(ids("awa"), (QStringList{"e2", "e3"}));
}

TEST(RechercheMiroir, UneConnexionNeuveNHeritePasDesTextes) {
    // A connection opened after another was closed, even at the same address, starts afresh.
    soutien::DossierTemporaire dossier;
    // Each turn closes its connection before the next opens, and SQLite may then hand out the same
    // address again.
    for (int tour = 0; tour < 3; ++tour) {
        Base base(dossier.fichier("base-" + QString::number(tour) + ".sqlite3"));
        // The id is the same on each turn and only the name changes. Text left from the turn
        // before would still match "famille", so the title is what shows whether the data is
        // fresh.
        base.poser("parents", {{{"id", "p"}, {"nom_complet", "Famille " + std::to_string(tour)}}});
        const QList<Resultat> r = chercher(base.get(), {.compte = "c"}, "famille");
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r[0].titre, "Famille " + QString::number(tour));
    }
}
