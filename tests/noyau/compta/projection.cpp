// CTest label: compta
#include "regles/compta/projection.h"

#include <gtest/gtest.h>

#include <climits>

using projection::Projection;
using projection::Simulation;

namespace {

const Projection ECOLE{100000, 3, 30, 2000000, -1000000, 12};

}  // namespace

TEST(Projection, SimulerLaFormuleDeLInstance) {
    struct Cas {
        long long eleves;
        long long classes;
        long long supplement;
    };
    const Cas cas[] = {{3, 0, 300000}, {4, 1, -1600000}, {24, 1, 400000}, {33, 1, 1300000}, {34, 2, -600000}};
    for (const Cas& c : cas) {
        const Simulation s = projection::simuler(ECOLE, c.eleves);
        EXPECT_EQ(s.eleves, c.eleves);
        EXPECT_EQ(s.gain, c.eleves * 100000);
        EXPECT_EQ(s.classes, c.classes) << c.eleves;
        EXPECT_EQ(s.cout, c.classes * 2000000);
        EXPECT_EQ(s.supplement, c.supplement) << c.eleves;
        EXPECT_EQ(s.resultat, -1000000 + c.supplement);
    }
    EXPECT_EQ(projection::simuler(ECOLE, 33).resultat, 300000);
    EXPECT_EQ(projection::simuler(ECOLE, 33).mensuel, 25000);
    EXPECT_EQ(projection::simuler(ECOLE, 0).mensuel, -83333);
    EXPECT_EQ(projection::simuler(ECOLE, -5), (Simulation{0, 0, 0, 0, 0, -1000000, -83333}));

    // The month's figure goes to the even neighbour on a half.
    const std::pair<long long, long long> mensuels[] = {{30, 2}, {42, 4}, {-30, -2}, {18, 2}};
    for (const auto& [resultat, mensuel] : mensuels)
        EXPECT_EQ(projection::simuler(Projection{0, 0, 0, 0, resultat, 12}, 0).mensuel, mensuel) << resultat;
}

TEST(Projection, ElevesPourUnObjectif) {
    struct Cas {
        long long objectif;
        std::optional<long long> eleves;
    };
    const Cas cas[] = {
        {300000, 3}, {300001, 24}, {350000, 24}, {1000000, 30}, {0, 0}, {-5, 0}, {1000000000, std::nullopt}};
    for (const Cas& c : cas) EXPECT_EQ(projection::eleves_pour(ECOLE, c.objectif), c.eleves) << c.objectif;

    const Projection rien{0, 3, 30, 2000000, 0, 12};
    EXPECT_FALSE(rien.utilisable());
    EXPECT_EQ(projection::eleves_pour(rien, 0), 0);
    EXPECT_EQ(projection::eleves_pour(rien, 1), std::nullopt);
    EXPECT_EQ(projection::eleves_pour(Projection{-10, 0, 0, 0, 0, 12}, 1), std::nullopt);
    EXPECT_TRUE(ECOLE.utilisable());

    // Every class costs more than its pupils bring, or just as much: never reached.
    const Projection perte{50000, 0, 20, 1500000, 0, 12};
    EXPECT_EQ(projection::simuler(perte, 20).supplement, -500000);
    EXPECT_EQ(projection::eleves_pour(perte, 1), std::nullopt);
    EXPECT_EQ(projection::eleves_pour(Projection{50000, 0, 20, 1000000, 0, 12}, 1), std::nullopt);
}

TEST(Projection, BasesNullesOuNegatives) {
    // A capacity of 0 or less counts as 1: every pupil beyond the free places opens a class,
    // and the cost stays a cost.
    for (long long capacite : {0LL, -30LL}) {
        const Simulation s = projection::simuler(Projection{100000, 1, capacite, 150000, 0, 12}, 4);
        EXPECT_EQ(s.classes, 3) << capacite;
        EXPECT_EQ(s.cout, 450000) << capacite;
        EXPECT_EQ(s.supplement, -50000) << capacite;
    }
    // A month count of 0 or less counts as 12: the monthly figure keeps the result's sign.
    for (long long mois : {0LL, -6LL})
        EXPECT_EQ(projection::simuler(Projection{0, 0, 0, 0, 1200, mois}, 0).mensuel, 100) << mois;
    // Bases at the ends of the range are held there, never wrapped.
    const Simulation enorme = projection::simuler(Projection{LLONG_MAX, 0, 1, 0, LLONG_MAX, 12}, LLONG_MAX);
    EXPECT_EQ(enorme.gain, LLONG_MAX);
    EXPECT_EQ(enorme.resultat, LLONG_MAX);
}
