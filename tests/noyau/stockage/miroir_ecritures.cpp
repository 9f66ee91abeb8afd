// CTest label: stockage
// Mirror tables and row writes: the table of a resource and its indexes, upsert, local change,
// removal, purge after a complete pull, transaction blocks, name guards and read-back.
#include "soutien/soutien.h"
#include "soutien/stockage.h"
#include "stockage/miroir.h"

#include <gtest/gtest.h>

#include <stdexcept>

using miroir::Miroir;
using soutien::DossierTemporaire;

namespace {

// The account every mirror here opens with, unless a test names another. Some tests splice it
// straight into SQL text between single quotes, so a value holding a quote would break those
// statements.
const QString COMPTE = QStringLiteral("https://ecole.example|awa");

// Reads one value knowing just the file's path, so a check does not pass through the mirror
// methods under test. The answer comes back as text, which is why counts are compared with strings
// such as "0".
QString brut(const Miroir& m, const std::string& sql) { return soutien::valeur_brute(m.chemin(), sql); }

}  // namespace

TEST(MiroirEcritures, UneTableParRessourceAvecSesIndex) {
    DossierTemporaire d;
    Miroir m(d.chemin(), COMPTE);
    // An empty batch writes no row, yet it must still create the table and its indexes, which the
    // next checks look up.
    EXPECT_EQ(m.poser(QStringLiteral("notes"), std::vector<Json>{}), 0);
    // SQLite leaves `sql` null for the indexes it makes itself for a key constraint, so the filter
    // keeps those created by name. The sorted subquery gives the joined names a fixed order.
    EXPECT_EQ(brut(m, "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = 'index' "
                      "AND tbl_name = 'r_notes' AND sql IS NOT NULL ORDER BY name)"),
              QStringLiteral("r_notes_annee r_notes_cle r_notes_ecole r_notes_eleve r_notes_evaluation"));
    // The names come in table order, so this pins the position of the columns as well as their
    // presence: the common ones first, then one `j_` column for each key this resource is searched
    // by.
    EXPECT_EQ(brut(m, "SELECT group_concat(name, ' ') FROM pragma_table_info('r_notes')"),
              QStringLiteral("compte id ecole_id updated_at charge local generation n_compte l_ecoles l_annees "
                             "j_annee_scolaire j_eleve j_evaluation"));
    EXPECT_EQ(brut(m, "SELECT sql FROM sqlite_master WHERE name = 'r_notes_eleve'"),
              QStringLiteral("CREATE INDEX r_notes_eleve ON r_notes (n_compte, j_eleve)"));
    // The key pairs the account's number with the id, so two accounts can each hold a row of the
    // same id in one table.
    EXPECT_EQ(brut(m, "SELECT sql FROM sqlite_master WHERE name = 'r_notes_cle'"),
              QStringLiteral("CREATE UNIQUE INDEX r_notes_cle ON r_notes (n_compte, id)"));
    EXPECT_EQ(brut(m, "SELECT COUNT(*) FROM r_notes"), QStringLiteral("0"));
    // Reading a resource that was not written before creates its table too, and the hyphen of its
    // name becomes an underscore.
    m.lister(QStringLiteral("justificatifs-absence"));
    EXPECT_EQ(brut(m, "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'r_justificatifs_absence%'"),
              QStringLiteral("4"));  // the table, its key and its two common indexes

    // An older table without `generation` gains it.
    soutien::sql_brut(m.chemin(),
                      "CREATE TABLE r_vieux (compte TEXT NOT NULL, id TEXT NOT NULL, ecole_id TEXT, updated_at TEXT, "
                      "charge TEXT NOT NULL, local INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (compte, id))");
    // A second mirror on the same file, opened once the older table is in place. Reading back
    // generation 7 shows that the missing column was added before the row was written.
    Miroir autre(d.chemin(), COMPTE);
    autre.poser(QStringLiteral("vieux"), std::vector<Json>{{{"id", "v1"}}}, false, 7);
    EXPECT_EQ(brut(m, "SELECT generation FROM r_vieux"), QStringLiteral("7"));
}

// An older table is brought up to date at its first use: key columns added and filled from the
// JSON text, indexes rebuilt on them, rows kept.
TEST(MiroirEcritures, UneTableAncienneGagneSesColonnesDeCles) {
    DossierTemporaire d;
    QString chemin;
    {
        // Opened just to create the base and learn its path; it is closed before the raw SQL puts
        // the older table in.
        Miroir m(d.chemin(), COMPTE);
        chemin = m.chemin();
    }
    // A table of an older base: its indexes on the JSON text, no key columns, rows already in.
    const std::string compte = json::utf8(COMPTE);
    // Three pupils of one class: e1 and e2 in year a1, e3 in a2. No column holds their class, year
    // or name, so those values can come from `charge` alone.
    soutien::sql_brut(
        chemin, "CREATE TABLE r_eleves (compte TEXT NOT NULL, id TEXT NOT NULL, ecole_id TEXT, updated_at TEXT, "
                "charge TEXT NOT NULL, local INTEGER NOT NULL DEFAULT 0, generation INTEGER, PRIMARY KEY (compte, id));"
                "CREATE INDEX r_eleves_ecole ON r_eleves (compte, ecole_id);"
                "CREATE INDEX r_eleves_annee ON r_eleves (compte, json_extract(charge, '$.annee_scolaire'));"
                "CREATE INDEX r_eleves_classe ON r_eleves (compte, json_extract(charge, '$.classe'));"
                "INSERT INTO r_eleves (compte, id, ecole_id, charge) VALUES ('" +
                    compte +
                    "', 'e1', 's1', "
                    "'{\"id\":\"e1\",\"annee_scolaire\":\"a1\",\"classe\":\"c1\",\"nom\":\"Sow\"}'), ('" +
                    compte +
                    "', 'e2', 's1', '{\"id\":\"e2\",\"annee_scolaire\":\"a1\",\"classe\":\"c1\",\"nom\":\"Ba\"}'), ('" +
                    compte +
                    "', 'e3', 's1', '{\"id\":\"e3\",\"annee_scolaire\":\"a2\",\"classe\":\"c1\",\"nom\":\"Ba\"}')");
    Miroir m(d.chemin(), COMPTE);
    std::vector<std::string> ids;
    // The first use of the table, which sets off the conversion. The year a1 leaves out e3, and
    // sorting by name puts e2 (Ba) before e1 (Sow).
    for (const Json& l : m.lister(QStringLiteral("eleves"), QStringLiteral("s1"), Json{{"classe", "c1"}},
                                  QStringLiteral("nom"), std::nullopt, {QStringLiteral("a1")})) {
        ids.push_back(l.at("id").get<std::string>());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"e2", "e1"}));
    // With no year asked for, e3 counts as well: 3 rows of class c1 against 2 in the list above.
    EXPECT_EQ(m.compter(QStringLiteral("eleves"), QStringLiteral("s1"), Json{{"classe", "c1"}}), 3);
    // The older index had this very name over a `json_extract` expression. Finding an index by
    // name is therefore not enough: its definition has to be replaced.
    EXPECT_EQ(brut(m, "SELECT sql FROM sqlite_master WHERE name = 'r_eleves_classe'"),
              QStringLiteral("CREATE INDEX r_eleves_classe ON r_eleves (n_compte, j_classe)"));
    // A null in any of the three columns would make that row's whole text null, and `group_concat`
    // would skip it. Three full groups thus show that every column of every row was filled.
    EXPECT_EQ(brut(m, "SELECT group_concat(j_annee_scolaire || j_classe || j_nom, ' ') FROM r_eleves"),
              QStringLiteral("a1c1Sow a1c1Ba a2c1Ba"));
    // `sqlite_stat1` is filled by ANALYZE, so this row shows that statistics were gathered for the
    // rebuilt index, for the query planner to use.
    EXPECT_EQ(brut(m, "SELECT COUNT(*) FROM sqlite_stat1 WHERE tbl = 'r_eleves' AND idx = 'r_eleves_classe'"),
              QStringLiteral("1"));
}

// Each `j_` column must equal what `json_extract` gives for the stored text, in value and in type,
// or a search on the column would differ from one on the JSON.
TEST(MiroirEcritures, LesColonnesDeClesTiennentCeQueLitSQLite) {
    DossierTemporaire d;
    Miroir m(d.chemin(), COMPTE);
    // One value for each way JSON and SQLite types meet: booleans that SQLite reads as 1 and 0,
    // objects and arrays it reads as text, an integer above the signed 64-bit range, a string with
    // a zero byte inside. `Json{1, "b"}` is an array, its first item not being a string.
    const std::vector<Json> annees = {"a1",
                                      2025,
                                      -3,
                                      2025.5,
                                      1e300,
                                      true,
                                      false,
                                      nullptr,
                                      Json::object(),
                                      Json{{"x", 1}},
                                      Json{1, "b"},
                                      18446744073709551615ULL,
                                      std::string("a\0b", 3),
                                      "Élève ✓"};
    std::vector<Json> lignes;
    for (size_t i = 0; i < annees.size(); ++i) {
        lignes.push_back(Json{
            {"id", "e" + std::to_string(i)}, {"annee_scolaire", annees[i]}, {"classe", annees[i]}, {"nom", annees[i]}});
    }
    // A row with none of the three keys: `json_extract` gives null for each, and so must the
    // columns.
    lignes.push_back(Json{{"id", "sans"}});
    // Bytes that are not valid UTF-8 must not make the write fail, and the columns must still
    // agree with the text as it was stored.
    lignes.push_back(Json{{"id", "abime"}, {"nom", std::string("\xff\xfe")}, {"classe", "c\xc3"}});
    // Counts the rows whose columns are faithful. `IS` also matches null with null, where `=`
    // would give null and lose the row; `typeof` is needed because SQLite holds the integer 1 and
    // the real 1.0 equal.
    const std::string fideles = "SELECT COUNT(*) FROM r_eleves WHERE "
                                "j_annee_scolaire IS json_extract(charge, '$.annee_scolaire') AND "
                                "typeof(j_annee_scolaire) = typeof(json_extract(charge, '$.annee_scolaire')) AND "
                                "j_classe IS json_extract(charge, '$.classe') AND "
                                "typeof(j_classe) = typeof(json_extract(charge, '$.classe')) AND "
                                "j_nom IS json_extract(charge, '$.nom') AND "
                                "typeof(j_nom) = typeof(json_extract(charge, '$.nom'))";
    m.poser(QStringLiteral("eleves"), lignes);
    EXPECT_EQ(brut(m, fideles), QString::number(lignes.size()));
    // Written again as they are (rewritten in place), then each with the next row's values (2025
    // after 2025.5, true after 1...: the same value for SQLite, not the same type).
    const QString rangs = brut(m, "SELECT group_concat(rowid || id, ' ') FROM r_eleves");
    // The row numbers noted just before are compared again at the end: a rewrite that deleted and
    // inserted the row could give it a new one.
    m.poser(QStringLiteral("eleves"), lignes);
    EXPECT_EQ(brut(m, fideles), QString::number(lignes.size()));
    // Shifts the values by one: e0 takes 2025 from e1, e1 takes -3, and so on. The last value's
    // row keeps its own, having no next one.
    for (size_t i = 0; i + 1 < annees.size(); ++i) {
        lignes[i]["annee_scolaire"] = lignes[i]["classe"] = lignes[i]["nom"] = annees[i + 1];
    }
    m.poser(QStringLiteral("eleves"), lignes);
    EXPECT_EQ(brut(m, fideles), QString::number(lignes.size()));
    EXPECT_EQ(brut(m, "SELECT group_concat(rowid || id, ' ') FROM r_eleves"), rangs);
    // After the shift e0 alone has class 2025. The row now holding 2025.5 must not match, nor may
    // the number be searched as a different type.
    EXPECT_EQ(m.compter(QStringLiteral("eleves"), {}, Json{{"classe", 2025}}), 1);
}

// Writing a known id again updates its row in place: the columns and indexes follow the new
// values, while the position of the row stays.
TEST(MiroirEcritures, UneLigneReecriteGardeSaPlaceEtSuitSesCles) {
    DossierTemporaire d;
    Miroir m(d.chemin(), COMPTE);
    const QString r = QStringLiteral("eleves");
    m.poser(r,
            std::vector<Json>{{{"id", "e1"}, {"ecole", "s1"}, {"classe", "c1"}, {"nom", "Sow"}},
                              {{"id", "e2"}, {"ecole", "s1"}, {"classe", "c1"}, {"nom", "Ba"}}},
            false, 3);
    // The same keys, other values, no generation: rewritten where it stands, the generation kept.
    m.poser(r,
            std::vector<Json>{{{"id", "e1"},
                               {"ecole", "s1"},
                               {"classe", "c1"},
                               {"nom", "Sow"},
                               {"updated_at", "t2"},
                               {"telephone", "76"}}},
            true);
    // The flag is now 1 and the generation still 3. The trailing comma of e2 shows an empty
    // `updated_at` rather than a null, which would have dropped e2 from the joined text.
    EXPECT_EQ(brut(m, "SELECT group_concat(id || ',' || local || ',' || generation || ',' || updated_at, ' ') "
                      "FROM r_eleves"),
              QStringLiteral("e1,1,3,t2 e2,0,3,"));
    EXPECT_EQ(m.lire(r, QStringLiteral("e1"))->at("telephone"), "76");
    // Another school and class: the row moves in every index, not in the order of arrival.
    m.poser(r, std::vector<Json>{{{"id", "e1"}, {"ecole", "s2"}, {"classe", "c2"}, {"nom", "Sow"}}}, false, 4);
    // One row is left under s1 and c1, namely e2: the old index entries of e1 must be gone, not
    // merely joined by new ones.
    EXPECT_EQ(m.compter(r, QStringLiteral("s1"), Json{{"classe", "c1"}}), 1);
    EXPECT_EQ(m.compter(r, QStringLiteral("s2"), Json{{"classe", "c2"}}), 1);
    // A write without the local flag sets it back to 0, and a generation that is given replaces
    // the old one. Row e1 still comes first, although it was written last.
    EXPECT_EQ(brut(m, "SELECT group_concat(id || ',' || local || ',' || generation, ' ') FROM r_eleves"),
              QStringLiteral("e1,0,4 e2,0,3"));
    // One call holding one id twice: the later row stays, both are counted.
    EXPECT_EQ(m.poser(r, std::vector<Json>{{{"id", "e3"}, {"nom", "A"}}, {{"id", "e3"}, {"nom", "B"}}}), 2);
    EXPECT_EQ(m.lire(r, QStringLiteral("e3"))->at("nom"), "B");
    EXPECT_EQ(brut(m, "SELECT j_nom FROM r_eleves WHERE id = 'e3'"), QStringLiteral("B"));
}

// A table whose primary key is the account's text is copied into one keyed by the account's
// number, for all its accounts at once and not just for the one that opens it.
TEST(MiroirEcritures, UneTableCleeParLeTexteDuCompteEstRecopiee) {
    DossierTemporaire d;
    const QString autre = QStringLiteral("https://ecole.example|binta");
    const std::string a = json::utf8(COMPTE);
    const std::string b = json::utf8(autre);
    QString chemin;
    {
        // The other account creates the file, so the account that later sets off the copy is not
        // the one the base began with.
        Miroir m(d.chemin(), autre);
        chemin = m.chemin();
    }
    // A table of an older base: keyed by the account's text, two accounts, a local row.
    soutien::sql_brut(
        chemin,
        "CREATE TABLE r_eleves (compte TEXT NOT NULL, id TEXT NOT NULL, ecole_id TEXT, updated_at TEXT, "
        "charge TEXT NOT NULL, local INTEGER NOT NULL DEFAULT 0, generation INTEGER, j_annee_scolaire, j_classe, "
        "PRIMARY KEY (compte, id));"
        "CREATE INDEX r_eleves_ecole ON r_eleves (compte, ecole_id);"
        "INSERT INTO r_eleves (compte, id, ecole_id, charge, j_classe) VALUES "
        "('" +
            a +
            "', 'e2', 's1', '{\"id\":\"e2\",\"classe\":\"c1\"}', 'c1'), "
            "('" +
            b +
            "', 'e1', 's1', '{\"id\":\"e1\",\"classe\":\"c1\"}', 'c1');"
            "INSERT INTO r_eleves (compte, id, ecole_id, charge, local, generation, j_classe) VALUES "
            "('" +
            a + "', 'e1', 's1', '{\"id\":\"e1\",\"classe\":\"c2\",\"nom\":\"Sow\"}', 1, 4, 'c2')");
    Miroir m(d.chemin(), COMPTE);
    std::vector<std::string> ids;
    // No sort is asked for, so the list shows the order of the rows themselves. The copy has to
    // read the old table in order to keep e2 before e1.
    for (const Json& l : m.lister(QStringLiteral("eleves"), QStringLiteral("s1"))) ids.push_back(l.at("id"));
    EXPECT_EQ(ids, (std::vector<std::string>{"e2", "e1"}));  // still in the order they came
    EXPECT_EQ(m.locaux(QStringLiteral("eleves")).size(), 1u);
    EXPECT_EQ(m.compter(QStringLiteral("eleves"), {}, Json{{"classe", "c2"}}), 1);
    // Row by row: e2 of the first account, e1 of the second, then the local e1 of the first with
    // its generation 4. `IFNULL` stands in for nulls, which would otherwise drop a row from the
    // joined text.
    EXPECT_EQ(brut(m, "SELECT group_concat(id || ',' || local || ',' || IFNULL(generation, '-') || ',' || "
                      "IFNULL(j_nom, '-'), ' ') FROM r_eleves"),
              QStringLiteral("e2,0,-,- e1,0,-,- e1,1,4,Sow"));  // the missing column filled from the text
    // An index without SQL text is one SQLite made for a key constraint, here the old `PRIMARY KEY
    // (compte, id)`.
    EXPECT_EQ(brut(m, "SELECT COUNT(*) FROM sqlite_master WHERE tbl_name = 'r_eleves' AND sql IS NULL"),
              QStringLiteral("0"));  // the old key is gone
    EXPECT_EQ(brut(m, "SELECT COUNT(DISTINCT n_compte) FROM r_eleves"), QStringLiteral("2"));
    // Goes from each row's number back to the account's text. All 3 rows must agree, so no row
    // changed account during the copy.
    EXPECT_EQ(brut(m, "SELECT COUNT(*) FROM r_eleves AS r JOIN numeros_de_compte AS n ON n.numero = r.n_compte "
                      "WHERE n.compte = r.compte"),
              QStringLiteral("3"));
    // Each account goes on writing its own rows under the new key.
    Miroir mb(d.chemin(), autre);
    // Both accounts have an e1. This write must replace the second account's row and leave the
    // first one's at class c2, with its 2 rows.
    mb.poser(QStringLiteral("eleves"), std::vector<Json>{{{"id", "e1"}, {"classe", "c3"}}});
    EXPECT_EQ(mb.compter(QStringLiteral("eleves")), 1);
    EXPECT_EQ(mb.lire(QStringLiteral("eleves"), QStringLiteral("e1"))->at("classe"), "c3");
    EXPECT_EQ(m.lire(QStringLiteral("eleves"), QStringLiteral("e1"))->at("classe"), "c2");
    EXPECT_EQ(m.compter(QStringLiteral("eleves")), 2);
}

TEST(MiroirEcritures, PoserRemplaceEtCompte) {
    DossierTemporaire d;
    Miroir m(d.chemin(), COMPTE);
    // Six of these ten are passed over: the text that is no object, the row without an id, and the
    // ids null, false, 0 and empty. The number 5 is a usable id, and e2 comes twice.
    const std::vector<Json> lignes = {
        Json{{"id", "e1"}, {"ecole", "s1"}, {"nom", "Traoré"}, {"updated_at", "2025-10-01T08:00:00Z"}},
        Json("pas un objet"),
        Json{{"nom", "sans id"}},
        Json{{"id", nullptr}},
        Json{{"id", false}},
        Json{{"id", 0}},
        Json{{"id", ""}},
        Json{{"id", 5}, {"ecole_id", 3}},
        Json{{"id", "e2"}, {"ecole", ""}, {"ecole_id", "s2"}, {"version", 1}},
        Json{{"id", "e2"}, {"ecole", ""}, {"ecole_id", "s2"}, {"version", 2}},
    };
    // Four rows are accepted, but e2 counts twice, so the table ends with 3. The result counts
    // writes, not distinct rows.
    EXPECT_EQ(m.poser(QStringLiteral("eleves"), lignes), 4);
    EXPECT_EQ(brut(m, "SELECT COUNT(*) FROM r_eleves"), QStringLiteral("3"));
    EXPECT_EQ(m.lire(QStringLiteral("eleves"), QStringLiteral("e2"))->at("version"), 2);
    // The id is searched as the text "5", while the JSON read back keeps the number as it was
    // given.
    EXPECT_EQ(m.lire(QStringLiteral("eleves"), QStringLiteral("5")), Json({{"id", 5}, {"ecole_id", 3}}));
    EXPECT_FALSE(m.lire(QStringLiteral("eleves"), QStringLiteral("absent")));
    EXPECT_EQ(brut(m, "SELECT ecole_id || '|' || updated_at || '|' || local || '|' || IFNULL(generation, 'nul') "
                      "FROM r_eleves WHERE id = 'e1'"),
              QStringLiteral("s1|2025-10-01T08:00:00Z|0|nul"));
    // An empty `ecole` counts as missing, and the school is then taken from `ecole_id`.
    EXPECT_EQ(brut(m, "SELECT ecole_id FROM r_eleves WHERE id = 'e2'"), QStringLiteral("s2"));
    EXPECT_EQ(brut(m, "SELECT ecole_id FROM r_eleves WHERE id = '5'"), QStringLiteral("3"));
    // A row without `updated_at` stores a text and not a null, whereas a row without a school
    // stores null, as checked at the end of this test.
    EXPECT_EQ(brut(m, "SELECT typeof(updated_at) FROM r_eleves WHERE id = '5'"), QStringLiteral("text"));
    // The JSON is stored compact with its accented letters as they are.
    EXPECT_EQ(
        brut(m, "SELECT charge FROM r_eleves WHERE id = 'e1'"),
        QStringLiteral("{\"id\":\"e1\",\"ecole\":\"s1\",\"nom\":\"Traoré\",\"updated_at\":\"2025-10-01T08:00:00Z\"}"));

    // Nothing stored at all: no school.
    m.poser(QStringLiteral("eleves"), std::vector<Json>{{{"id", "e3"}}});
    EXPECT_EQ(brut(m, "SELECT IFNULL(ecole_id, 'nul') FROM r_eleves WHERE id = 'e3'"), QStringLiteral("nul"));
}

TEST(MiroirEcritures, LocalEtGeneration) {
    DossierTemporaire d;
    Miroir m(d.chemin(), COMPTE);
    const QString r = QStringLiteral("classes");
    // The third argument sets the `local` column. The `_local` key is plain content of the row: it
    // comes back because this row holds it.
    m.poser(r, std::vector<Json>{{{"id", "c1"}, {"nom", "6e A"}, {"_local", true}}}, true);
    EXPECT_EQ(brut(m, "SELECT local FROM r_classes"), QStringLiteral("1"));
    EXPECT_EQ(m.locaux(r).size(), 1u);
    EXPECT_EQ(m.locaux(r)[0], Json({{"id", "c1"}, {"nom", "6e A"}, {"_local", true}}));

    // The server's version replaces the local one: the flag falls to 0, `locaux` no longer lists
    // the row, and `_local` is gone with the old content.
    m.poser(r, std::vector<Json>{{{"id", "c1"}, {"nom", "6e A (serveur)"}}}, false, 100);
    EXPECT_EQ(brut(m, "SELECT local || ',' || generation FROM r_classes"), QStringLiteral("0,100"));
    EXPECT_TRUE(m.locaux(r).empty());
    EXPECT_EQ(m.lire(r, QStringLiteral("c1")), Json({{"id", "c1"}, {"nom", "6e A (serveur)"}}));

    m.poser(r, std::vector<Json>{{{"id", "c1"}, {"nom", "6e A bis"}}});
    EXPECT_EQ(brut(m, "SELECT generation FROM r_classes"), QStringLiteral("100"));  // kept
}

TEST(MiroirEcritures, ModificationLocale) {
    DossierTemporaire d;
    Miroir m(d.chemin(), COMPTE);
    const QString r = QStringLiteral("eleves");
    m.poser(r, std::vector<Json>{{{"id", "e1"}, {"nom", "Diallo"}, {"adresse", {{"rue", "1"}, {"ville", "Bamako"}}}}},
            false, 9);
    // The change is merged at the top level alone: `adresse` is replaced whole, so its `rue`
    // disappears, while `nom`, absent from the change, stays.
    const Json modifiee =
        m.modifier_localement(r, QStringLiteral("e1"), Json{{"adresse", {{"ville", "Ségou"}}}, {"classe", "c2"}});
    EXPECT_EQ(modifiee, Json({{"id", "e1"}, {"nom", "Diallo"}, {"adresse", {{"ville", "Ségou"}}}, {"classe", "c2"}}));
    EXPECT_EQ(m.lire(r, QStringLiteral("e1")), modifiee);
    // A local change raises the flag and leaves the generation at 9, and the returned row gets no
    // `_local` key.
    EXPECT_EQ(brut(m, "SELECT local || ',' || generation FROM r_eleves WHERE id = 'e1'"), QStringLiteral("1,9"));

    // With no row to change, one is created from the change and takes the id from the argument. It
    // has no generation, as no pull brought it.
    const Json nouvelle = m.modifier_localement(r, QStringLiteral("e9"), Json{{"nom", "Keïta"}});
    EXPECT_EQ(nouvelle, Json({{"id", "e9"}, {"nom", "Keïta"}}));
    EXPECT_EQ(brut(m, "SELECT local || ',' || IFNULL(generation, 'nul') FROM r_eleves WHERE id = 'e9'"),
              QStringLiteral("1,nul"));

    // When the change carries an id of its own, the result is stored under that id, e7, and not
    // under the argument's.
    m.modifier_localement(r, QStringLiteral("e1"), Json{{"id", "e7"}});
    EXPECT_TRUE(m.lire(r, QStringLiteral("e7")));
}

TEST(MiroirEcritures, RetraitEtPurgeApresUnTirageComplet) {
    DossierTemporaire d;
    Miroir m(d.chemin(), COMPTE);
    Miroir autre(d.chemin(), QStringLiteral("autre"));
    const QString r = QStringLiteral("absences");
    // Prepares one row for each rule of the purge: last seen in pull 1, seen again in pull 2,
    // without a generation, protected by the caller, and local. The other account holds an
    // "ancien" of its own.
    m.poser(r, std::vector<Json>{{{"id", "vu"}}, {{"id", "ancien"}}}, false, 1);
    m.poser(r, std::vector<Json>{{{"id", "sans_generation"}}, {{"id", "protege"}}});
    m.poser(r, std::vector<Json>{{{"id", "local"}}}, true);
    m.poser(r, std::vector<Json>{{{"id", "vu"}}}, false, 2);
    autre.poser(r, std::vector<Json>{{{"id", "ancien"}}}, false, 1);

    // A row goes when its generation is not the current one, null included, which a plain
    // comparison in SQL would miss. Local rows stay, since the server may not know them yet, and
    // so do the ids passed in.
    EXPECT_EQ(m.purger_non_revus(r, 2, {QStringLiteral("protege")}), 2);  // "ancien" and "sans_generation"
    QStringList restants;
    for (const Json& l : m.lister(r)) restants << json::chaine(l["id"]);
    // "vu" comes first although it was written last: the second pull updated it in place.
    EXPECT_EQ(restants, QStringList({QStringLiteral("vu"), QStringLiteral("protege"), QStringLiteral("local")}));
    EXPECT_EQ(autre.lister(r).size(), 1u);
    EXPECT_EQ(m.purger_non_revus(r, 2, {QStringLiteral("protege")}), 0);

    // An id that is not there adds nothing to the count. Unlike the purge, an explicit removal
    // takes a local row too.
    EXPECT_EQ(m.retirer(r, {QStringLiteral("vu"), QStringLiteral("absent"), QStringLiteral("local")}), 2);
    EXPECT_EQ(m.lister(r).size(), 1u);
    EXPECT_EQ(autre.lister(r).size(), 1u);
}

TEST(MiroirEcritures, LesBlocsImbriquesNeValidentQuALaFin) {
    DossierTemporaire d;
    Miroir m(d.chemin(), COMPTE);
    // A second connection to the same file sees committed work alone, which makes it the witness
    // of when the block really commits.
    Miroir lecteur(d.chemin(), COMPTE);
    const QString r = QStringLiteral("notes");
    // Creates the table before the block opens. Created inside, it would stay invisible to the
    // reader until the commit.
    m.table(r);
    m.transaction([&] {
        m.poser(r, std::vector<Json>{{{"id", "n1"}}});
        m.transaction([&] { m.poser(r, std::vector<Json>{{{"id", "n2"}}}); });
        EXPECT_EQ(lecteur.compter(r), 0);  // the inner block committed nothing
        EXPECT_EQ(m.compter(r), 2);        // its own writes are seen inside the block
    });
    EXPECT_EQ(lecteur.compter(r), 2);

    // The error rises from the inner block through the outer one and reaches the caller with its
    // type unchanged. Both the added n3 and the removed n1 must be undone.
    EXPECT_THROW(m.transaction([&] {
        m.poser(r, std::vector<Json>{{{"id", "n3"}}});
        m.transaction([&] {
            m.retirer(r, {QStringLiteral("n1")});
            throw std::runtime_error("coupure");
        });
    }),
                 std::runtime_error);
    EXPECT_EQ(lecteur.compter(r), 2);
    EXPECT_TRUE(m.lire(r, QStringLiteral("n1")));
    // A transaction left open here would turn the next block into an inner one, whose end commits
    // nothing.
    EXPECT_FALSE(m.connexion().en_transaction());
}

TEST(MiroirEcritures, GardiensDesNoms) {
    // A table name is `r_` and the resource in lower case, each character that is neither letter
    // nor number becoming one underscore. Thus `'); ` in the third case gives four of them.
    // Accented letters stay.
    EXPECT_EQ(miroir::nom_table(QStringLiteral("justificatifs-absence")), QStringLiteral("r_justificatifs_absence"));
    EXPECT_EQ(miroir::nom_table(QStringLiteral("Élèves 2")), QStringLiteral("r_élèves_2"));
    EXPECT_EQ(miroir::nom_table(QStringLiteral("notes'); DROP TABLE attente; --")),
              QStringLiteral("r_notes____drop_table_attente____"));
    // Unicode classes ² and ½ as numbers though not as decimal digits, and they are kept.
    EXPECT_EQ(miroir::nom_table(QStringLiteral("x²½")), QStringLiteral("r_x²½"));
    EXPECT_EQ(miroir::nom_table(QString()), QStringLiteral("r_"));

    // Keys are treated otherwise than table names: unwanted characters are dropped instead of
    // replaced, case is kept, and the dot stays because it separates the steps of a path.
    EXPECT_EQ(miroir::cle_sure(QStringLiteral("par_annee.classe")), QStringLiteral("par_annee.classe"));
    EXPECT_EQ(miroir::cle_sure(QStringLiteral("date de naissance")), QStringLiteral("datedenaissance"));
    EXPECT_EQ(miroir::cle_sure(QStringLiteral("nom') OR 1=1 --")), QStringLiteral("nomOR11"));

    EXPECT_TRUE(miroir::nom_sur(QStringLiteral("r_notes")));
    EXPECT_TRUE(miroir::nom_sur(QStringLiteral("r_")));
    // Capitals are accepted after the prefix, even though `nom_table` gives lower case. The prefix
    // itself must be a small `r_`, as the refusal of "R_notes" shows.
    EXPECT_TRUE(miroir::nom_sur(QStringLiteral("r_Élèves")));
    for (const char* refuse : {"notes", "r_a b", "r_a-b", "r_a'b", "r_a\"b", "R_notes"}) {
        EXPECT_FALSE(miroir::nom_sur(QString::fromUtf8(refuse))) << refuse;
    }
}

TEST(MiroirEcritures, LaRespirationToutesLes500Lignes) {
    int appels = 0;
    std::vector<std::string> charges;
    // The callback is set for the whole program and holds a reference to `appels`, so it must be
    // taken off before this test returns.
    miroir::poser_la_respiration([&] { ++appels; });
    for (const int n : {499, 500, 1000}) {
        charges.assign(static_cast<size_t>(n), "{\"id\":1}");
        appels = 0;
        const std::vector<Json> lignes = miroir::relire(charges);
        EXPECT_EQ(lignes.size(), static_cast<size_t>(n));
        // Integer division gives the expected calls: 0 for 499 rows, 1 for 500, 2 for 1000. A last
        // group short of 500 makes none.
        EXPECT_EQ(appels, n / 500) << n;
    }
    miroir::poser_la_respiration({});
    appels = 0;
    // `charges` still holds the 1000 texts of the last round, enough for 2 calls if the callback
    // were still set.
    miroir::relire(charges);
    EXPECT_EQ(appels, 0);
}

TEST(MiroirEcritures, RelectureFideleAuTexteStocke) {
    // What the stored texts may hold, beyond the rows the mirror writes itself.
    const char* textes[] = {
        R"({"a":1,"b":-2,"c":1.5,"d":12.0,"e":1e3,"f":18446744073709551615,"g":-9223372036854775808})",
        R"({"s":"\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00é","t":true,"n":null,"l":[1,[2,{}],[]],"o":{"x":{"y":[]}}})",
        R"(  { "espaces" : [ 1 , 2 ] , "double" : 1, "double" : 2 }  )",
        R"({"grand":123456789012345678901234567890,"petit":-123456789012345678901234567890})",
        R"("texte seul")",
    };
    // The library's own parser is the reference, so `relire` must treat a repeated key or an
    // integer too large for 64 bits exactly as it does.
    for (const char* t : textes) {
        const Json attendu = Json::parse(t);
        const std::vector<Json> lu = miroir::relire({t});
        EXPECT_EQ(lu[0], attendu) << t;
        // `==` holds 12 and 12.0 equal, so the written form is compared as well.
        EXPECT_EQ(lu[0].dump(), attendu.dump()) << t;  // same kinds of numbers, same key order
    }
    // In turn: a missing value, an unclosed object, a trailing comma, a byte that is not UTF-8, a
    // leading zero and an empty text. Each must raise the parser's own error type.
    for (const char* mauvais : {"{\"a\":}", "{\"a\":1", "[1,]", "{\"\xff\":1}", "{\"a\":01}", ""}) {
        EXPECT_THROW(miroir::relire({mauvais}), Json::parse_error) << mauvais;
    }
}

TEST(MiroirEcritures, UneLongueRelectureGardeLOrdreEtSesRespirations) {
    std::vector<std::string> charges;
    for (int i = 0; i < 3200; ++i) charges.push_back("{\"id\":" + std::to_string(i) + ",\"nom\":\"Élève\"}");
    int appels = 0;
    miroir::poser_la_respiration([&] { ++appels; });
    const std::vector<Json> lignes = miroir::relire(charges);
    ASSERT_EQ(lignes.size(), 3200u);
    for (int i = 0; i < 3200; ++i) ASSERT_EQ(lignes[static_cast<size_t>(i)]["id"], i);
    // 3200 rows hold six full groups of 500; the last 200 make no call.
    EXPECT_EQ(appels, 6);

    // Two broken texts far into the list: the caller still gets one parse error, and no partial
    // list.
    charges[2600] = "{\"id\": tronqué";
    charges[2900] = "[";
    EXPECT_THROW(miroir::relire(charges), Json::parse_error);
    miroir::poser_la_respiration({});
}

TEST(MiroirEcritures, UneGrandeListeProjeteeResteDansLOrdre) {
    DossierTemporaire d;
    Miroir m(d.chemin(), COMPTE);
    std::vector<Json> eleves;
    // Names run from N20000 down to N17601, all with five digits, so sorting them as text also
    // sorts them as numbers and exactly reverses the order of writing.
    for (int i = 0; i < 2400; ++i) {
        eleves.push_back(Json{{"id", "e" + std::to_string(i)},
                              {"nom", "N" + std::to_string(20000 - i)},
                              {"classe", "c-2025"},
                              {"par_annee", {{"2024", {{"classe", "c-2024"}}}}}});
    }
    m.poser(QStringLiteral("eleves"), eleves);
    // The class asked for is the one of 2024, found in `par_annee` and not in the row's own
    // `classe`. The limit applies after the sort, so the rows kept are e2399 down to e400.
    const auto lignes = m.lister(QStringLiteral("eleves"), {}, Json{{"classe", "c-2024"}}, QStringLiteral("nom"), 2000);
    ASSERT_EQ(lignes.size(), 2000u);
    for (size_t i = 0; i < lignes.size(); ++i) {
        ASSERT_EQ(lignes[i]["id"], "e" + std::to_string(2399 - i));
        // A pupil found by a past class is shown with that class, and his present one moves to
        // `classe_courante`.
        ASSERT_EQ(lignes[i]["classe"], "c-2024");
        ASSERT_EQ(lignes[i]["classe_courante"], "c-2025");
    }
}

TEST(MiroirEcritures, UneTableCreeeDansUnBlocAnnuleEstRecreee) {
    DossierTemporaire d;
    Miroir m(d.chemin(), COMPTE);
    EXPECT_THROW(m.transaction([&] {
        m.poser(QStringLiteral("notes"), std::vector<Json>{{{"id", "n1"}}});
        throw std::runtime_error("coupure");
    }),
                 std::runtime_error);
    // The rollback took the table away with the row. The same mirror must therefore not go on
    // believing that the table exists, or this write would fail; the count of 1 shows that n1 did
    // not survive.
    EXPECT_EQ(m.poser(QStringLiteral("notes"), std::vector<Json>{{{"id", "n2"}}}), 1);
    EXPECT_EQ(m.compter(QStringLiteral("notes")), 1);
}
