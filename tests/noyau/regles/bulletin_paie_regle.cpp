// CTest label: bureau_justes
// One payslip rule for every kind of employee: the gross is the pay and the bonuses, the
// deductions are taken on that gross at the employee's rate, the net is the gross less the
// deductions plus the allowances, never above the gross without an allowance.
#include "regles/bulletin_paie.h"

#include <gtest/gtest.h>

namespace {

using namespace bulletin_paie;

struct Cas {
    const char* qui;
    long long paie, primes, indemnites;
    Taux taux;
    long long brut, retenues, net;
};

TEST(BulletinPaieRegle, LeBrutTientLesPrimesEtLesRetenuesSontPrisesSurLui) {
    const Cas cas[] = {
        // The hourly teacher's June: 199 175 of hours and a bonus of 10 000, at 3.06 %.
        {"vacataire, prime", 199175, 10000, 0, TAUX_VACATAIRE, 209175, 6401, 202774},
        {"vacataire, sans prime", 199175, 0, 0, TAUX_VACATAIRE, 199175, 6095, 193080},
        {"personnel, prime de juin", 175000, 15000, 0, TAUX_SALARIE, 190000, 6840, 183160},
        {"enseignant salarié", 250000, 0, 0, TAUX_SALARIE, 250000, 9000, 241000},
        {"indemnité sans cotisation", 100000, 0, 20000, TAUX_SALARIE, 100000, 3600, 116400},
        // 3.6 % of 12 500 is 450 exactly; of 1 125, 40.5: a half goes to the even franc.
        {"moitié vers le pair (bas)", 1125, 0, 0, TAUX_SALARIE, 1125, 40, 1085},
        {"moitié vers le pair (haut)", 1375, 0, 0, TAUX_SALARIE, 1375, 50, 1325},
        {"rien", 0, 0, 0, TAUX_SALARIE, 0, 0, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.qui);
        const Montants m = calculer(c.paie, c.primes, c.indemnites, c.taux);
        EXPECT_EQ(m.brut, c.brut);
        EXPECT_EQ(m.retenues, c.retenues);
        EXPECT_EQ(m.net, c.net);
        EXPECT_TRUE(juste(m));
        if (c.indemnites == 0) {
            EXPECT_LE(m.net, m.brut);
        }
    }
}

TEST(BulletinPaieRegle, UneFicheSeLitEtSeJuge) {
    struct Lu {
        Json fiche;
        bool juste;
    };
    const Lu cas[] = {
        {Json{{"montant_brut", 209175}, {"primes", 10000}, {"retenues", 6401}, {"montant_net", 202774}}, true},
        // The net above the gross with no allowance: the old hourly payslip.
        {Json{{"montant_brut", 199175}, {"primes", 10000}, {"retenues", 6095}, {"montant_net", 203080}}, false},
        {Json{{"montant_brut", 100000}, {"indemnites", 20000}, {"retenues", 3600}, {"montant_net", 116400}}, true},
        {Json{{"montant_brut", 100000}, {"retenues", 3600}, {"montant_net", 96000}}, false},
        {Json::object(), true},
    };
    for (const Lu& c : cas) {
        SCOPED_TRACE(c.fiche.dump());
        EXPECT_EQ(juste(lire(c.fiche)), c.juste);
    }
}

TEST(BulletinPaieRegle, UnePrimeChangeeRefaitLeBrutLesRetenuesEtLeNet) {
    const Json lignes = Json::array({Json{{"nature", "gain"}, {"code", "HEURES"}, {"montant", 199175}},
                                     Json{{"nature", "cotisation"}, {"taux_salarial", "3.06"}}});
    const Json fiche{{"montant_brut", 199175}, {"primes", 0}, {"retenues", 6095}, {"lignes", lignes}};
    const Montants m = avec_primes(fiche, 10000, TAUX_SALARIE);
    EXPECT_EQ(m.paie, 199175);
    EXPECT_EQ(m.brut, 209175);
    EXPECT_EQ(m.retenues, 6401);
    EXPECT_EQ(m.net, 202774);
    // Without lines, the rate given.
    const Montants sans = avec_primes(Json{{"montant_brut", 190000}, {"primes", 15000}}, 0, TAUX_SALARIE);
    EXPECT_EQ(sans.brut, 175000);
    EXPECT_EQ(sans.retenues, 6300);
}

TEST(BulletinPaieRegle, LesTauxSeLisentEnCentiemesDePourcent) {
    const std::pair<Json, Taux> cas[] = {{"3.06", 306}, {3.6, 360}, {"3,6", 360},  {"16.4", 1640}, {0, 0},
                                         {"", -1},      {"x", -1},  {nullptr, -1}, {"-1", -1}};
    for (const auto& [v, t] : cas) EXPECT_EQ(taux_de(v), t) << v.dump();
    EXPECT_EQ(taux_des_lignes(Json::array({Json{{"nature", "gain"}, {"taux_salarial", 2500}},
                                           Json{{"nature", "cotisation"}, {"taux_salarial", "3.06"}}}),
                              TAUX_SALARIE),
              306);
    EXPECT_EQ(taux_des_lignes(Json(), TAUX_VACATAIRE), TAUX_VACATAIRE);
}

}  // namespace
