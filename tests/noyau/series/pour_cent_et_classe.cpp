// CTest label: series_fiches
#include "regles/series/series.h"

#include "api/etablissement.h"

#include <gtest/gtest.h>

#include "soutien/impression.h"

using api::etablissement::ElevePaye;
using api::etablissement::MoisPaye;
using api::etablissement::SituationClasse;
using series::Donnees;

TEST(PourCent, LesPlusGrandsRestes) {
    // Each share is cut to a whole number, then the points missing from 100 go one by one to the
    // largest remainders, the earlier entry first when they tie. Seven equal counts give 14 each,
    // or 98, so the first two get one more. For 4, 1, 1 the cut shares make 98 and both points go
    // to the small counts. An all-zero list stays at zero instead of being divided by its sum.
    const struct {
        std::vector<double> comptes;
        std::vector<int> attendu;
    } cas[] = {
        {{1, 1, 1}, {34, 33, 33}},
        // Remainders as computed: 66.66666666666666 keeps a smaller remainder than 16.666666666666664.
        {{4, 1, 1}, {66, 17, 17}},
        {{2, 1, 1, 0}, {50, 25, 25, 0}},
        {{0, 5, 0}, {0, 100, 0}},
        {{1, 1, 1, 1, 1, 1, 1}, {15, 15, 14, 14, 14, 14, 14}},
        {{1, 1, 1, 1, 1, 1}, {17, 17, 17, 17, 16, 16}},
        {{2, 1}, {67, 33}},
        {{0.5, 0.25, 0.25}, {50, 25, 25}},
        {{0, 0, 0}, {0, 0, 0}},
        {{}, {}},
    };
    for (const auto& c : cas) {
        const std::vector<int> parts = series::pour_cent_entiers(c.comptes);
        EXPECT_EQ(parts, c.attendu) << testing::PrintToString(c.comptes);
    }
}

namespace {

// Amounts left out are zero, so a month can be described by its state alone.
MoisPaye mois(const char* etat, long long du = 0, long long verse = 0) {
    MoisPaye m;
    m.etat = QString::fromUtf8(etat);
    m.du = du;
    m.verse = verse;
    return m;
}

ElevePaye eleve(QList<MoisPaye> m) {
    ElevePaye e;
    e.mois = std::move(m);
    return e;
}

}  // namespace

TEST(PaiementsDeLaClasse, PartsDesElevesParMoisEchu) {
    SituationClasse s;
    // The flag tells whether the month has fallen due; a column with false is left out of the
    // chart. A pupil's months are matched to the columns by position, not by name, so each list
    // built below needs an entry for October to keep November in third place.
    s.colonnes = {{QStringLiteral("Septembre"), true},
                  {QStringLiteral("Octobre"), false},
                  {QStringLiteral("Novembre"), true},
                  {QStringLiteral("Décembre"), true},
                  {QStringLiteral("Janvier"), true}};
    // Twenty pupils: in September 12 paid up, 5 partly paid, 3 late; in November nothing due yet,
    // one of them paid ahead; in December only the first four have a month, one state with a capital.
    const char* decembre[] = {"Soldee", "soldee", "partielle", "retard"};
    // The lists differ in length on purpose: pupils from the fifth on stop at November, and nobody
    // reaches January, which therefore gets no label although it is due.
    for (int i = 0; i < 20; ++i) {
        const char* septembre = i < 12 ? "soldee" : i < 17 ? "partielle" : "retard";
        QList<MoisPaye> m = {mois(septembre, 100,
                                  i < 12   ? 100
                                  : i < 17 ? 40
                                           : 0),
                             mois("soldee", 100, 100), mois("a_venir", 100, i == 0 ? 50 : 0)};
        if (i < 4) m << mois(decembre[i], 10, 10);
        s.eleves << eleve(m);
    }
    const Donnees d = series::paiements_de_la_classe(s.colonnes, s.eleves);
    EXPECT_EQ(d.libelles, (QStringList{"Septembre", "Novembre", "Décembre"}));
    ASSERT_EQ(d.barres.size(), 3u);
    const std::pair<const char*, const char*> noms[] = {
        {"Soldés", "ok"}, {"Partiels", "alerte"}, {"En retard", "erreur"}};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(d.barres[k].nom, QString::fromUtf8(noms[k].first));
        EXPECT_EQ(d.barres[k].ton, QString::fromUtf8(noms[k].second));
    }
    // September is 12, 5 and 3 of 20. "a_venir" is none of the three states, so November has no
    // share at all. In December "Soldee" does not match because of its capital, which leaves one
    // pupil in each state: 33.3 three times, the spare point going to the first.
    EXPECT_EQ(d.barres[0].valeurs, (std::vector<double>{60, 0, 34}));
    EXPECT_EQ(d.barres[1].valeurs, (std::vector<double>{25, 0, 33}));
    EXPECT_EQ(d.barres[2].valeurs, (std::vector<double>{15, 0, 33}));
    ASSERT_EQ(d.courbes.size(), 1u);
    EXPECT_EQ(d.courbes[0].nom, QStringLiteral("Recouvrement"));
    EXPECT_EQ(d.courbes[0].ton, QStringLiteral("accent"));
    // 1 400 of 2 000; 50 of 2 000 is 2.5, to the even 2; December all paid.
    EXPECT_EQ(d.courbes[0].valeurs, (std::vector<double>{70, 2, 100}));
    EXPECT_EQ(d.unite, QStringLiteral(" %"));
    // No function to class a row is set on this chart, so a caller has to test the member before
    // calling it.
    EXPECT_FALSE(d.classer);
    EXPECT_TRUE(d.tons.isEmpty());

    // Nothing due, or nobody reaching the due months: no label, nothing drawn.
    SituationClasse rien;
    rien.colonnes = {{QStringLiteral("Octobre"), false}, {QStringLiteral("Novembre"), true}};
    // The pupil's single month stands under October, which is not due, and the list ends before
    // November.
    rien.eleves = {eleve({mois("retard", 100)})};
    const Donnees vide = series::paiements_de_la_classe(rien.colonnes, rien.eleves);
    EXPECT_TRUE(vide.libelles.isEmpty());
    // The bar and curve series exist even when there is nothing to draw; their value lists are
    // empty.
    EXPECT_TRUE(vide.barres[0].valeurs.empty());
    EXPECT_TRUE(vide.courbes[0].valeurs.empty());
    EXPECT_TRUE(vide.vide());
}

TEST(PaiementsDeLaClasse, TauxArrondiAuPairSansPlafond) {
    const struct {
        long long du, verse;
        // The rate is paid over due, with halves going to the even number: 1 of 8 is 12.5 and
        // gives 12, 3 of 8 is 37.5 and gives 38, 1 of 200 is 0.5 and gives 0. Paying 3 of 2 shows
        // 150, uncapped. With nothing due the rate is 0 and the month stays in the chart.
        double taux;
    } cas[] = {{8, 1, 12}, {8, 3, 38}, {2, 3, 150}, {0, 5, 0}, {8, 0, 0}, {200, 1, 0}, {200, 3, 2}};
    for (const auto& c : cas) {
        const QList<std::pair<QString, bool>> colonnes = {{QStringLiteral("Mai"), true}};
        const QList<ElevePaye> eleves = {eleve({mois("partielle", c.du, c.verse)})};
        const Donnees d = series::paiements_de_la_classe(colonnes, eleves);
        ASSERT_EQ(d.courbes[0].valeurs.size(), 1u);
        EXPECT_EQ(d.courbes[0].valeurs[0], c.taux) << c.verse << " sur " << c.du;
        // The bars follow the state and ignore the amounts: one partly paid pupil is 100 % even
        // when nothing was paid.
        EXPECT_EQ(d.barres[1].valeurs, std::vector<double>{100});
    }
}
