// CTest label: grande_ecole
// The mirror's year and school filters on rows shaped as a large school's server sends them: pupils
// without a top-level year (their years are the keys of `par_annee`), rows naming their schools or
// years in a list. The filters read columns written with the row, never the row's JSON.
#include "soutien/soutien.h"
#include "stockage/miroir.h"

#include <gtest/gtest.h>

using miroir::Miroir;
using soutien::DossierTemporaire;

namespace {

const QString COMPTE = QStringLiteral("https://ecole.example|direction");
const QString ELEVES = QStringLiteral("eleves");

QStringList ids(const std::vector<Json>& lignes) {
    QStringList r;
    for (const Json& l : lignes) r << json::chaine(l["id"]);
    return r;
}

// A pupil as the demo instance serves him: a class of today, his class of each year in
// `par_annee`, no `annee_scolaire`.
Json eleve(const std::string& id, const std::string& ecole, const Json& par_annee) {
    Json l = {{"id", id}, {"nom", "Nom " + id}, {"prenom", "Awa"}, {"ecole", ecole}, {"etat", "actif"}};
    if (!par_annee.is_null()) l["par_annee"] = par_annee;
    return l;
}

class GrandeEcoleFiltres : public ::testing::Test {
protected:
    DossierTemporaire d;
    Miroir m{d.chemin(), COMPTE};

    void SetUp() override {
        const Json passee = {{"classe", "c6-24"}, {"classe_nom", "6e A"}};
        const Json courante = {{"classe", "c5-25"}, {"classe_nom", "5e A"}};
        m.poser(ELEVES, std::vector<Json>{
                            eleve("deux_ans", "s1", {{"a24", passee}, {"a25", courante}}),
                            eleve("nouveau", "s1", {{"a25", courante}}),
                            eleve("parti", "s1", {{"a24", passee}}),
                            eleve("autre_ecole", "s2", {{"a25", courante}}),
                            eleve("sans_annee", "s1", nullptr),
                            eleve("vide", "s1", Json::object()),
                        });
    }
};

}  // namespace

// Each viewed year (one or two identifiers) and school, with the pupils it must give, in the order
// stored; a pupil who names no year belongs to every year.
TEST_F(GrandeEcoleFiltres, LAnneeDUnEleveSansAnneeEnTeteSeLitDansParAnnee) {
    struct Cas {
        QStringList annees;
        QString ecole;
        QStringList attendus;
    };
    const std::vector<Cas> cas = {
        {{"a25"}, {}, {"deux_ans", "nouveau", "autre_ecole", "sans_annee", "vide"}},
        {{"a24"}, {}, {"deux_ans", "parti", "sans_annee", "vide"}},
        {{"a25"}, "s1", {"deux_ans", "nouveau", "sans_annee", "vide"}},
        {{"a23"}, "s1", {"sans_annee", "vide"}},
        {{"a23", "a24"}, "s1", {"deux_ans", "parti", "sans_annee", "vide"}},
        {{}, "s2", {"autre_ecole"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.annees.join(',').toStdString() + " / " + c.ecole.toStdString());
        EXPECT_EQ(ids(m.lister(ELEVES, c.ecole, Json(), {}, std::nullopt, c.annees)), c.attendus);
        EXPECT_EQ(m.compter(ELEVES, c.ecole, Json(), c.annees), c.attendus.size());
    }
    // The pupil shown in a year wears that year's class.
    const auto en_2024 = m.lister(ELEVES, QStringLiteral("s1"), Json(), {}, std::nullopt, {QStringLiteral("a24")});
    ASSERT_FALSE(en_2024.empty());
    EXPECT_EQ(en_2024.front()["classe_nom"], "6e A");
}

// The conditions never open the stored JSON: with every row's text made unreadable, the counts of
// each year and school are still given, and the same.
TEST_F(GrandeEcoleFiltres, LesFiltresNeLisentPasLeJsonDesLignes) {
    m.poser(QStringLiteral("seances"), std::vector<Json>{{{"id", "a"}, {"ecole", "s1"}},
                                                         {{"id", "partage"}, {"ecoles", {"s3", "s1"}}},
                                                         {{"id", "ailleurs"}, {"ecoles", {"s2"}}},
                                                         {{"id", "aucune"}, {"ecoles", Json::array()}},
                                                         {{"id", "commun"}}});
    const long long avant_25 = m.compter(ELEVES, QStringLiteral("s1"), Json(), {QStringLiteral("a25")});
    const long long avant_seances = m.compter(QStringLiteral("seances"), QStringLiteral("s1"));
    EXPECT_EQ(avant_25, 4);
    EXPECT_EQ(avant_seances, 3);
    m.connexion().executer("UPDATE r_eleves SET charge = 'illisible'");
    m.connexion().executer("UPDATE r_seances SET charge = 'illisible'");
    EXPECT_EQ(m.compter(ELEVES, QStringLiteral("s1"), Json(), {QStringLiteral("a25")}), avant_25);
    EXPECT_EQ(m.compter(ELEVES, {}, Json(), {QStringLiteral("a24")}), 4);
    EXPECT_EQ(m.compter(QStringLiteral("seances"), QStringLiteral("s1")), avant_seances);
}

// A row stored again with other years moves with them; a row taken back to no year is in all.
TEST_F(GrandeEcoleFiltres, UneLigneReposeeChangeDAnnees) {
    m.poser(ELEVES,
            std::vector<Json>{eleve("parti", "s1", {{"a24", {{"classe", "c6-24"}}}, {"a25", {{"classe", "c5-25"}}}}),
                              eleve("nouveau", "s1", nullptr)});
    EXPECT_EQ(ids(m.lister(ELEVES, QStringLiteral("s1"), Json(), {}, std::nullopt, {QStringLiteral("a23")})),
              QStringList({"nouveau", "sans_annee", "vide"}));
    EXPECT_EQ(m.compter(ELEVES, QStringLiteral("s1"), Json(), {QStringLiteral("a25")}), 5);
}
