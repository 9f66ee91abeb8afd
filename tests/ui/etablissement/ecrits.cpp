// CTest label: finances
// The writers of the figure screens: an amount with the currency of the moment, and the tone of a
// signed result.
#include <gtest/gtest.h>

#include "socle/monnaie.h"
#include "ui/etablissement/etablissement.h"

namespace {

struct RemettreLaMonnaie {
    ~RemettreLaMonnaie() { monnaie::definir(); }
};

TEST(EcritsDesChiffres, FrancsEcritLeMontantPuisLaMonnaieDuMoment) {
    RemettreLaMonnaie remettre;
    monnaie::definir();
    EXPECT_EQ(ui::etablissement::francs(std::nullopt), QStringLiteral("\u2014"));
    EXPECT_EQ(ui::etablissement::francs(0), QStringLiteral("0 F"));
    EXPECT_EQ(ui::etablissement::francs(1250000), QStringLiteral("1 250 000 F"));  // ordinary spaces
    EXPECT_EQ(ui::etablissement::francs(-45000), QStringLiteral("-45 000 F"));     // hyphen-minus
    monnaie::definir(QStringLiteral("FCFA"));
    EXPECT_EQ(ui::etablissement::francs(150000), QStringLiteral("150 000 FCFA"));
}

TEST(EcritsDesChiffres, LeTonDuSigne) {
    EXPECT_EQ(ui::etablissement::_ton_du_signe(0), QStringLiteral("ok"));
    EXPECT_EQ(ui::etablissement::_ton_du_signe(12), QStringLiteral("ok"));
    EXPECT_EQ(ui::etablissement::_ton_du_signe(-1), QStringLiteral("erreur"));
    EXPECT_TRUE(ui::etablissement::_ton_du_signe(std::nullopt).isEmpty());
}

}  // namespace
