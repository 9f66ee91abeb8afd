// CTest label: stockage
// Projection of a row onto a school year or a class, and the school of a row.
#include "stockage/miroir.h"

#include <gtest/gtest.h>

namespace {

Json eleve() {
    return Json{{"id", "e1"},
                {"classe", "c3"},
                {"classe_nom", "4e A"},
                {"par_annee",
                 {{"2023", {{"classe", "c1"}, {"classe_nom", "6e A"}, {"redoublant", true}}},
                  {"2024", nullptr},
                  {"2025", "texte"},
                  {"2026", {{"classe", "c1"}, {"classe_nom", "6e A bis"}}},
                  {"2027", {{"classe", "c3"}, {"classe_nom", "4e A"}}}}}};
}

}  // namespace

TEST(Projection, RienNeChangeSansAnneeUtilisable) {
    for (const Json& ligne : {Json{{"id", "x"}, {"classe", "c"}}, Json{{"id", "x"}, {"par_annee", Json::object()}},
                              Json{{"id", "x"}, {"par_annee", {1, 2}}}}) {
        Json copie = ligne;
        miroir::projeter_l_annee(copie, {QStringLiteral("2023")});
        EXPECT_EQ(copie, ligne);
    }
    Json ligne = eleve();
    miroir::projeter_l_annee(ligne, {QStringLiteral("2024"), QStringLiteral("2025"), QStringLiteral("1999")});
    EXPECT_EQ(ligne, eleve());
}

TEST(Projection, LaPremiereAnneeDemandeeLEmporte) {
    Json ligne = eleve();
    miroir::projeter_l_annee(ligne, {QStringLiteral("2024"), QStringLiteral("2026"), QStringLiteral("2023")});
    EXPECT_EQ(ligne["classe"], "c1");
    EXPECT_EQ(ligne["classe_nom"], "6e A bis");
    EXPECT_EQ(ligne["annee_projetee"], "2026");
    EXPECT_EQ(ligne["classe_courante"], "c3");
    EXPECT_EQ(ligne["classe_nom_courante"], "4e A");
    EXPECT_FALSE(ligne.contains("redoublant"));

    // Projected a second time: today's class survives, the rest follows the second year.
    miroir::projeter_l_annee(ligne, {QStringLiteral("2023")});
    EXPECT_EQ(ligne["classe_nom"], "6e A");
    EXPECT_EQ(ligne["redoublant"], true);
    EXPECT_EQ(ligne["annee_projetee"], "2023");
    EXPECT_EQ(ligne["classe_courante"], "c3");
    EXPECT_EQ(ligne["classe_nom_courante"], "4e A");

    Json sans_classe = {{"id", "x"}, {"par_annee", {{"2023", {{"classe", "c1"}}}}}};
    miroir::projeter_l_annee(sans_classe, {QStringLiteral("2023")});
    EXPECT_TRUE(sans_classe["classe_courante"].is_null());
    EXPECT_TRUE(sans_classe.contains("classe_courante"));
}

// Both schools' years of one label viewed: a pupil moved from the first school to the second has
// an entry in each, and reads as the one of the class his row holds today, whatever their order.
TEST(Projection, LAnneeDeSaClasseDuJourLEmporteParmiCellesDemandees) {
    for (const QStringList& annees : {QStringList{QStringLiteral("2026"), QStringLiteral("2027")},
                                      QStringList{QStringLiteral("2027"), QStringLiteral("2026")}}) {
        Json ligne = eleve();
        miroir::projeter_l_annee(ligne, annees);
        EXPECT_EQ(ligne["classe"], "c3") << annees.join(",").toStdString();
        EXPECT_EQ(ligne["classe_nom"], "4e A");
        EXPECT_EQ(ligne["annee_projetee"], "2027");
        // Projected again on the same years, today's class still leads.
        miroir::projeter_l_annee(ligne, annees);
        EXPECT_EQ(ligne["annee_projetee"], "2027");
    }
    // Without today's class among them, the first year asked is read.
    Json ligne = eleve();
    miroir::projeter_l_annee(ligne, {QStringLiteral("2026"), QStringLiteral("2023")});
    EXPECT_EQ(ligne["annee_projetee"], "2026");
}

TEST(Projection, ParClasse) {
    Json ligne = eleve();
    miroir::projeter_la_classe(ligne, QStringLiteral("c3"));  // his class of today, although 2027 names it too
    EXPECT_EQ(ligne, eleve());
    miroir::projeter_la_classe(ligne, QStringLiteral("c1"));  // 2023 and 2026 hold it: the first in key order
    EXPECT_EQ(ligne["annee_projetee"], "2023");
    Json inconnue = eleve();
    miroir::projeter_la_classe(inconnue, QStringLiteral("c9"));
    EXPECT_EQ(inconnue, eleve());
}

TEST(Projection, EcoleDUneLigne) {
    EXPECT_EQ(miroir::ecole_de(Json{{"ecole", ""}, {"ecole_id", "s2"}}), QStringLiteral("s2"));
    EXPECT_EQ(miroir::ecole_de(Json{{"ecole", 12}, {"ecole_id", "s2"}}), QStringLiteral("12"));
    EXPECT_EQ(miroir::ecole_de(Json{{"ecole", 0}, {"ecole_id", false}}), std::nullopt);
    EXPECT_EQ(miroir::ecole_de(Json{{"id", "x"}}), std::nullopt);
}
