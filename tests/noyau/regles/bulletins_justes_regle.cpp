// CTest label: bulletins_justes
// The one rule of a term's averages on every setting a school may choose: a class marked on 10 and
// one on 20, each with two controls and an exam of different coefficients and scales, under the
// formula by blocks and the plain mean; subjects weighted by their coefficient, ranks shared by
// equal averages; the year's average from the terms; the words judged on the class's own scale and
// every figure written with two decimals after a comma.
#include "regles/moyenne_generale.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using moyenne_generale::Classement;

// The rows of the fixture: a formula by blocks (40 % controls, 60 % exams), the plain mean, two
// subjects (M of coefficient 2, F of coefficient 1 on the class's level).
const std::map<QString, Json>& rangs() {
    static const std::map<QString, Json> r = {
        {QStringLiteral("formules-moyenne/blocs"), Json{{"id", "blocs"},
                                                        {"nom", "Contrôle continu et composition"},
                                                        {"mode", "blocs"},
                                                        {"poids_controle_continu", 40},
                                                        {"poids_epreuve", 60}}},
        {QStringLiteral("formules-moyenne/plat"), Json{{"id", "plat"},
                                                       {"nom", "Moyenne simple"},
                                                       {"mode", "plat"},
                                                       {"poids_controle_continu", 0},
                                                       {"poids_epreuve", 0}}},
    };
    return r;
}

const std::vector<Json> MATIERES_NIVEAU = {Json{{"matiere", "M"}, {"niveau", "n"}, {"coefficient", "2.00"}},
                                           Json{{"matiere", "F"}, {"niveau", "n"}, {"coefficient", "1.00"}}};

std::optional<Json> lire(const QString& ressource, const QString& id) {
    const auto it = rangs().find(ressource + QLatin1Char('/') + id);
    return it == rangs().end() ? std::nullopt : std::optional<Json>(it->second);
}

// On a class of scale `sur` (10 or 20): an interrogation on the class's scale (coefficient 1), a
// homework on 20 (coefficient 2), a composition on the class's scale (coefficient 1), all in M,
// and a composition in F. The marks are given on 10 and set on the evaluation's scale.
struct Fixture {
    std::vector<Json> evaluations, notes;
};

Fixture fixture(int sur) {
    Fixture f;
    const auto evaluation = [&](const char* id, const char* matiere, const char* type, int bareme, const char* coef) {
        f.evaluations.push_back(Json{{"id", id},
                                     {"matiere", matiere},
                                     {"type_eval", type},
                                     {"bareme", std::to_string(bareme) + ".00"},
                                     {"coefficient", coef}});
    };
    evaluation("e1", "M", "interrogation", sur, "1.00");
    evaluation("e2", "M", "devoir", 20, "2.00");
    evaluation("e3", "M", "composition", sur, "1.00");
    evaluation("e4", "F", "composition", sur, "1.00");
    const auto note = [&](const char* eleve, const char* e, std::optional<double> sur_10, int bareme) {
        Json n{{"evaluation", e}, {"eleve", eleve}, {"absent", !sur_10.has_value()}};
        n["valeur"] = sur_10 ? Json(QString::number(*sur_10 * bareme / 10.0).toStdString()) : Json();
        f.notes.push_back(n);
    };
    for (const char* p : {"p1", "p4"}) {  // two pupils of the same marks
        note(p, "e1", 6, sur);
        note(p, "e2", 7, 20);
        note(p, "e3", 8, sur);
        note(p, "e4", 5, sur);
    }
    note("p2", "e1", 9, sur);
    note("p2", "e2", 9, 20);
    note("p2", "e3", 9, sur);
    note("p2", "e4", 9, sur);
    note("p3", "e1", std::nullopt, sur);  // absent: no mark
    note("p3", "e2", 5, 20);
    note("p3", "e3", 7, sur);
    note("p3", "e4", 7.5, sur);
    return f;
}

struct Attendu {
    const char* eleve;
    double m, f, moyenne;
    long long rang;
};

struct Cas {
    const char* nom;
    int sur;
    const char* formule;
    std::vector<Attendu> attendus;
};

TEST(BulletinsRegle, une_moyenne_et_un_rang_sur_10_et_sur_20_par_chaque_formule) {
    const std::vector<Cas> cas = {
        {"sur 10, par blocs",
         10,
         "blocs",
         {{"p1", 7.47, 5.00, 6.65, 2},
          {"p2", 9.00, 9.00, 9.00, 1},
          {"p3", 6.20, 7.50, 6.63, 4},
          {"p4", 7.47, 5.00, 6.65, 2}}},
        {"sur 10, moyenne simple",
         10,
         "plat",
         {{"p1", 7.00, 5.00, 6.33, 2},
          {"p2", 9.00, 9.00, 9.00, 1},
          {"p3", 5.67, 7.50, 6.28, 4},
          {"p4", 7.00, 5.00, 6.33, 2}}},
        {"sur 20, par blocs",
         20,
         "blocs",
         {{"p1", 14.93, 10.00, 13.29, 2},
          {"p2", 18.00, 18.00, 18.00, 1},
          {"p3", 12.40, 15.00, 13.27, 4},
          {"p4", 14.93, 10.00, 13.29, 2}}},
        {"sur 20, moyenne simple",
         20,
         "plat",
         {{"p1", 14.00, 10.00, 12.67, 2},
          {"p2", 18.00, 18.00, 18.00, 1},
          {"p3", 11.33, 15.00, 12.55, 4},
          {"p4", 14.00, 10.00, 12.67, 2}}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const Fixture f = fixture(c.sur);
        const Json classe{
            {"id", "c"}, {"niveau", "n"}, {"note_sur", std::to_string(c.sur) + ".00"}, {"formule_moyenne", c.formule}};
        EXPECT_EQ(moyenne_generale::bareme_de_la_classe(classe), c.sur);
        const Classement r = moyenne_generale::classer(classe, f.evaluations, f.notes, lire, MATIERES_NIVEAU);
        EXPECT_EQ(r.classes, 4);
        for (const Attendu& a : c.attendus) {
            SCOPED_TRACE(a.eleve);
            const auto el = r.eleves.find(QString::fromLatin1(a.eleve));
            ASSERT_NE(el, r.eleves.end());
            EXPECT_DOUBLE_EQ(el->second.matieres.at(QStringLiteral("M")).moyenne.value_or(-1), a.m);
            EXPECT_DOUBLE_EQ(el->second.matieres.at(QStringLiteral("F")).moyenne.value_or(-1), a.f);
            EXPECT_DOUBLE_EQ(el->second.moyenne.value_or(-1), a.moyenne);
            EXPECT_EQ(el->second.rang, a.rang);
            // The general average is the one its own subject lines give.
            const double lignes = (*el->second.matieres.at(QStringLiteral("M")).moyenne * 2 +
                                   *el->second.matieres.at(QStringLiteral("F")).moyenne) /
                                  3;
            EXPECT_NEAR(lignes, *el->second.moyenne, 0.005);
        }
    }
}

TEST(BulletinsRegle, la_moyenne_de_l_annee_est_celle_des_periodes) {
    const auto periode = [](std::map<QString, double> moyennes) {
        Classement c;
        for (const auto& [e, m] : moyennes) c.eleves[e].moyenne = m;
        return c;
    };
    const Classement an = moyenne_generale::annee(
        {periode({{"p1", 6.64}, {"p2", 9.0}, {"p3", 6.63}}), periode({{"p1", 7.00}, {"p3", 6.99}}), Classement{}});
    const struct {
        const char* eleve;
        double moyenne;
        long long rang;
    } attendus[] = {{"p1", 6.82, 2}, {"p2", 9.00, 1}, {"p3", 6.81, 3}};
    EXPECT_EQ(an.classes, 3);
    for (const auto& a : attendus) {
        SCOPED_TRACE(a.eleve);
        EXPECT_DOUBLE_EQ(an.eleves.at(QString::fromLatin1(a.eleve)).moyenne.value_or(-1), a.moyenne);
        EXPECT_EQ(an.eleves.at(QString::fromLatin1(a.eleve)).rang, a.rang);
    }
    // A year of one term marked gives that term's average.
    const Classement un = moyenne_generale::annee({periode({{"p1", 7.17}}), Classement{}});
    EXPECT_DOUBLE_EQ(un.eleves.at(QStringLiteral("p1")).moyenne.value_or(-1), 7.17);
}

TEST(BulletinsRegle, les_mots_et_la_proposition_sur_le_bareme_de_la_classe) {
    const struct {
        double moyenne, bareme;
        const char* mot;
        bool admis;
    } cas[] = {
        {7.75, 10, "Bien", true},         {9.00, 10, "Très bien", true},    {8.00, 10, "Très bien", true},
        {7.00, 10, "Bien", true},         {6.00, 10, "Assez bien", true},   {5.00, 10, "Passable", true},
        {4.99, 10, "Insuffisant", false}, {6.12, 10, "Assez bien", true},   {15.50, 20, "Bien", true},
        {16.00, 20, "Très bien", true},   {12.00, 20, "Assez bien", true},  {10.00, 20, "Passable", true},
        {9.99, 20, "Insuffisant", false}, {7.75, 20, "Insuffisant", false}, {7.75, 0, "Insuffisant", false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::to_string(c.moyenne) + " / " + std::to_string(c.bareme));
        EXPECT_EQ(moyenne_generale::appreciation(c.moyenne, c.bareme), QString::fromUtf8(c.mot));
        EXPECT_EQ(moyenne_generale::admis(c.moyenne, c.bareme), c.admis);
    }
}

TEST(BulletinsRegle, chaque_note_s_ecrit_avec_deux_decimales_et_une_virgule) {
    const struct {
        double valeur;
        const char* ecrite;
    } cas[] = {{12.5, "12,50"}, {8.0, "8,00"},    {7.166, "7,17"}, {0.0, "0,00"},
               {-0.0, "0,00"},  {9.999, "10,00"}, {6.125, "6,12"}, {13.254, "13,25"}};
    for (const auto& c : cas) EXPECT_EQ(moyenne_generale::ecrite(c.valeur), QString::fromLatin1(c.ecrite)) << c.ecrite;
    EXPECT_EQ(moyenne_generale::rang_ecrit(1), QStringLiteral("1er"));
    EXPECT_EQ(moyenne_generale::rang_ecrit(3), QStringLiteral("3e"));
}

}  // namespace
