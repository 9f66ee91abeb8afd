// CTest label: stockage
// A first fill into an empty table, without any of its indexes, unique key included: a row
// written twice is still stored once, a purge of the fill's own rows removes nothing, another
// connection writing meanwhile builds the indexes first, and a fill cut short by a crash leaves
// a table whose indexes the next user builds, keeping of a row stored twice the last one.
#include "soutien/soutien.h"
#include "soutien/stockage.h"
#include "stockage/miroir.h"

#include <gtest/gtest.h>

using miroir::Miroir;
using soutien::DossierTemporaire;

namespace {

const QString COMPTE = QStringLiteral("https://ecole.example|awa");
const QString NOTES = QStringLiteral("notes");
const QString TOUS_LES_INDEX =
    QStringLiteral("r_notes_annee r_notes_cle r_notes_ecole r_notes_eleve r_notes_evaluation");

QString brut(const Miroir& m, const std::string& sql) { return soutien::valeur_brute(m.chemin(), sql); }

QString index_des_notes(const Miroir& m) {
    return brut(m, "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = 'index' "
                   "AND tbl_name = 'r_notes' ORDER BY name)");
}

Json note(const char* id, const char* eleve, double valeur) {
    return {{"id", id}, {"ecole", "s1"}, {"eleve", eleve}, {"evaluation", "v1"}, {"valeur", valeur}};
}

class RemplissageSansIndex : public ::testing::Test {
protected:
    DossierTemporaire d;
};

}  // namespace

TEST_F(RemplissageSansIndex, UneLigneEcriteDeuxFoisResteUneEtLaPurgeDuRemplissageNeRetireRien) {
    Miroir m(d.chemin(), COMPTE);
    ASSERT_TRUE(m.differer_les_index(NOTES));
    EXPECT_EQ(index_des_notes(m), QString());
    EXPECT_EQ(m.poser(NOTES, std::vector<Json>{note("a", "e1", 10), note("b", "e1", 11)}, false, 7), 2);
    // Written again in a later batch, and twice in one batch: the later row is stored, each counted.
    EXPECT_EQ(
        m.poser(NOTES,
                std::vector<Json>{note("a", "e2", 12), note("c", "e2", 13), note("d", "e1", 1), note("d", "e3", 2)},
                false, 7),
        4);
    EXPECT_EQ(brut(m, "SELECT COUNT(*) FROM r_notes"), QStringLiteral("4"));
    EXPECT_EQ(m.lire(NOTES, QStringLiteral("a")), note("a", "e2", 12));
    EXPECT_EQ(m.lire(NOTES, QStringLiteral("d")), note("d", "e3", 2));
    EXPECT_EQ(m.compter(NOTES, {}, Json{{"eleve", "e2"}}), 2);  // the key columns follow the row
    // Every row came with the fill's generation: nothing to remove, nothing read to know it.
    EXPECT_EQ(m.purger_non_revus(NOTES, 7), 0);
    EXPECT_EQ(brut(m, "SELECT COUNT(*) FROM r_notes"), QStringLiteral("4"));

    m.retablir_les_index(NOTES);
    EXPECT_EQ(index_des_notes(m), TOUS_LES_INDEX);
    EXPECT_EQ(m.compter(NOTES, {}, Json{{"eleve", "e1"}}), 1);
    // The usual writes again: upsert on the key.
    EXPECT_EQ(m.poser(NOTES, std::vector<Json>{note("b", "e3", 14)}, false, 7), 1);
    EXPECT_EQ(brut(m, "SELECT COUNT(*) FROM r_notes"), QStringLiteral("4"));
    EXPECT_EQ(m.compter(NOTES, {}, Json{{"eleve", "e3"}}), 2);
}

TEST_F(RemplissageSansIndex, LaPurgeRetireCeQueLeRemplissageNAPasRevu) {
    struct Cas {
        const char* nom;
        bool sans_generation;  // a row written meanwhile without the fill's generation
        long long purge;       // the generation purged
        int retirees;
    };
    const Cas cas[] = {
        {"une ligne sans la génération", true, 7, 1},
        {"une autre génération", false, 8, 3},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        DossierTemporaire dossier;
        Miroir m(dossier.chemin(), COMPTE);
        ASSERT_TRUE(m.differer_les_index(NOTES));
        m.poser(NOTES, std::vector<Json>{note("a", "e1", 1), note("b", "e1", 2), note("c", "e1", 3)}, false, 7);
        if (c.sans_generation) m.poser(NOTES, std::vector<Json>{note("x", "e1", 4)});
        // A local row stays, whatever its generation.
        m.poser(NOTES, std::vector<Json>{note("l", "e1", 5)}, true, 7);
        EXPECT_EQ(m.purger_non_revus(NOTES, c.purge), c.retirees);
        EXPECT_TRUE(m.lire(NOTES, QStringLiteral("l")).has_value());
        EXPECT_FALSE(m.lire(NOTES, QStringLiteral("x")).has_value());
        // The identifiers were looked up with the indexes, built first.
        EXPECT_EQ(index_des_notes(m), TOUS_LES_INDEX);
        m.retablir_les_index(NOTES);
        EXPECT_EQ(index_des_notes(m), TOUS_LES_INDEX);
    }
}

TEST_F(RemplissageSansIndex, UneAutreConnexionQuiEcritBatitLesIndexDAbord) {
    Miroir m(d.chemin(), COMPTE);
    // The window's connection had the table prepared before the fill dropped its indexes.
    Miroir fenetre(d.chemin(), COMPTE);
    EXPECT_EQ(fenetre.compter(NOTES), 0);
    ASSERT_TRUE(m.differer_les_index(NOTES));
    m.poser(NOTES, std::vector<Json>{note("a", "e1", 1), note("b", "e1", 2)}, false, 7);
    // It reads without them, then writes a row changed here: the indexes are built first, the
    // fill's rows kept once each.
    EXPECT_EQ(fenetre.compter(NOTES, {}, Json{{"eleve", "e1"}}), 2);
    fenetre.modifier_localement(NOTES, QStringLiteral("a"), Json{{"valeur", 20}});
    EXPECT_EQ(index_des_notes(m), TOUS_LES_INDEX);
    // The fill goes on through the key: the rows it stores again replace theirs.
    EXPECT_EQ(m.poser(NOTES, std::vector<Json>{note("b", "e2", 3), note("c", "e2", 4)}, false, 7), 2);
    EXPECT_EQ(brut(m, "SELECT COUNT(*) FROM r_notes"), QStringLiteral("3"));
    EXPECT_EQ(m.lire(NOTES, QStringLiteral("b")), note("b", "e2", 3));
    // Its end keeps the local row.
    EXPECT_EQ(m.purger_non_revus(NOTES, 7), 0);
    m.retablir_les_index(NOTES);
    EXPECT_EQ(index_des_notes(m), TOUS_LES_INDEX);
    EXPECT_EQ((*m.lire(NOTES, QStringLiteral("a")))["valeur"], 20);
    EXPECT_EQ(brut(m, "SELECT local FROM r_notes WHERE id = 'a'"), QStringLiteral("1"));
    EXPECT_EQ(m.compter(NOTES, {}, Json{{"eleve", "e2"}}), 2);
}

TEST_F(RemplissageSansIndex, ApresUnArretBrutalLeProchainUsageBatitLesIndexEnGardantLaDerniereLigne) {
    QString chemin;
    {
        Miroir m(d.chemin(), COMPTE);
        chemin = m.chemin();
        ASSERT_TRUE(m.differer_les_index(NOTES));
        m.poser(NOTES, std::vector<Json>{note("a", "e1", 1), note("b", "e1", 2)}, false, 7);
        // Left by a crash: no index, and one identifier stored twice, the later one last.
    }
    soutien::sql_brut(chemin,
                      "INSERT INTO r_notes (compte, id, ecole_id, updated_at, charge, local, generation, n_compte, "
                      "j_eleve, j_evaluation) SELECT compte, id, ecole_id, updated_at, "
                      "'{\"id\":\"a\",\"eleve\":\"e9\",\"valeur\":9}', local, generation, n_compte, 'e9', j_evaluation "
                      "FROM r_notes WHERE id = 'a'");
    ASSERT_EQ(soutien::valeur_brute(chemin, "SELECT COUNT(*) FROM r_notes"), QStringLiteral("3"));
    Miroir suivant(d.chemin(), COMPTE);
    EXPECT_EQ(suivant.compter(NOTES), 2);
    EXPECT_EQ(index_des_notes(suivant), TOUS_LES_INDEX);
    EXPECT_EQ(suivant.lire(NOTES, QStringLiteral("a")), (Json{{"id", "a"}, {"eleve", "e9"}, {"valeur", 9}}));
    EXPECT_EQ(suivant.compter(NOTES, {}, Json{{"eleve", "e9"}}), 1);
    EXPECT_EQ(suivant.compter(NOTES, {}, Json{{"eleve", "e1"}}), 1);
    EXPECT_EQ(suivant.poser(NOTES, std::vector<Json>{note("a", "e1", 5)}), 1);
    EXPECT_EQ(suivant.compter(NOTES), 2);
}

TEST_F(RemplissageSansIndex, LesPositionsSontPoseesSansLaCle) {
    Miroir m(d.chemin(), COMPTE);
    if (!m.geo()) {
        GTEST_SKIP() << "SpatiaLite absent";
    }
    const QString r = QStringLiteral("seances");
    ASSERT_TRUE(m.differer_les_index(r));
    m.poser(r,
            std::vector<Json>{{{"id", "s1"}, {"latitude_debut", "48.85"}, {"longitude_debut", 2.35}},
                              {{"id", "s2"}, {"latitude_debut", 45.0}, {"longitude_debut", nullptr}}},
            false, 7);
    m.poser(r, std::vector<Json>{{{"id", "s2"}, {"latitude_debut", 43.3}, {"longitude_debut", 5.4}}}, false, 7);
    m.retablir_les_index(r);
    base::Requete q = m.connexion().preparer(
        "SELECT group_concat(id || ':' || X(position) || ',' || Y(position), ' ') FROM (SELECT * FROM r_seances "
        "ORDER BY id)");
    ASSERT_TRUE(q.pas());
    EXPECT_EQ(q.qtexte(0), QStringLiteral("s1:2.35,48.85 s2:5.4,43.3"));
    EXPECT_EQ(brut(m, "SELECT COUNT(*) FROM r_seances"), QStringLiteral("2"));
}
