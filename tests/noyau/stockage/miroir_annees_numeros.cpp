// CTest label: grande_ecole_suite
// A year's count of a school's pupils reads the years' side table by numbers: the side table
// names each year and school by a small number, and the count is one statement that searches its
// covering index on those numbers, without a read transaction of its own and without the pupils'
// rows.
#include "soutien/soutien.h"
#include "soutien/traces_sql.h"
#include "stockage/miroir.h"

#include <gtest/gtest.h>

namespace {

const QString ELEVES = QStringLiteral("eleves");

Json eleve(int i, const char* ecole, const char* annee) {
    return Json{{"id", "e" + std::to_string(i)},
                {"nom", "Nom " + std::to_string(i)},
                {"ecole", ecole},
                {"par_annee", Json{{annee, Json{{"classe", "c1"}}}}}};
}

}  // namespace

TEST(AnneesDesEleves, LeCompteDUneAnneeCherchePlusieursNumerosDansUnIndex) {
    soutien::traces_sql::installer();
    soutien::DossierTemporaire dossier;
    miroir::Miroir m(dossier.chemin(), QStringLiteral("compte"));
    std::vector<Json> lignes;
    for (int i = 0; i < 200; ++i) lignes.push_back(eleve(i, i % 4 == 0 ? "E2" : "E1", i % 5 == 0 ? "A0" : "A1"));
    m.poser(ELEVES, lignes);
    const QStringList vue = {QStringLiteral("A1"), QStringLiteral("B1")};  // B1: another school's id of the year
    // Pupils of E1 (i not a multiple of 4) in A1 (i not a multiple of 5).
    long long attendus = 0;
    for (int i = 0; i < 200; ++i) attendus += i % 4 != 0 && i % 5 != 0;
    ASSERT_EQ(m.compter(ELEVES, QStringLiteral("E1"), Json(), vue), attendus);

    // The side table holds numbers only, each number naming the year or school text it stands for.
    base::Connexion& c = m.connexion();
    {
        base::Requete q = c.preparer(
            "SELECT count(*), sum(typeof(n_annee) = 'integer' AND typeof(n_ecole) = 'integer') FROM annees_r_eleves");
        ASSERT_TRUE(q.pas());
        EXPECT_EQ(q.entier(0), 200);
        EXPECT_EQ(q.entier(1), 200);
    }
    {
        base::Requete q =
            c.preparer("SELECT count(*) FROM annees_r_eleves AS s JOIN r_eleves AS r ON r.rowid = s.rid "
                       "WHERE (SELECT texte FROM numeros_annees_ecoles WHERE numero = s.n_ecole) IS r.ecole_id "
                       "AND (SELECT texte FROM numeros_annees_ecoles WHERE numero = s.n_annee) = "
                       "(SELECT key FROM json_each(r.charge, '$.par_annee'))");
        ASSERT_TRUE(q.pas());
        EXPECT_EQ(q.entier(0), 200);
    }

    soutien::traces_sql::commencer();
    EXPECT_EQ(m.compter(ELEVES, QStringLiteral("E1"), Json(), vue), attendus);
    const std::vector<soutien::traces_sql::Pas> pas = soutien::traces_sql::finir();
    std::vector<std::string> debuts;
    for (const auto& p : pas)
        if (!p.ligne && !p.fin) debuts.push_back(p.sql);
    // One statement, no transaction around it.
    ASSERT_EQ(debuts.size(), 1u);
    EXPECT_NE(debuts.front().find("COUNT"), std::string::npos);
    // Its plan: the side table's covering index searched on the account, the year's and the
    // school's numbers; the pupils' table only searched by its year column, never scanned.
    std::string plan;
    {
        base::Requete q = c.preparer("EXPLAIN QUERY PLAN " + debuts.front());
        while (q.pas()) plan += std::string(q.texte(3)) + "\n";
    }
    EXPECT_NE(plan.find("USING COVERING INDEX annees_r_eleves_lecture (n_compte=? AND n_annee=? AND n_ecole=?)"),
              std::string::npos)
        << plan;
    EXPECT_EQ(plan.find("SCAN r_eleves"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("SCAN annees_r_eleves"), std::string::npos) << plan;
    // Its steps: at least one per entry of the year counted, so the count was read there.
    EXPECT_GE(soutien::traces_sql::etapes(pas, "COUNT"), attendus);
}
