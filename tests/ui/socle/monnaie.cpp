// CTest label: fenetre
// The process-wide currency and payment modes.
#include "socle/monnaie.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Fractions are cut toward zero, not rounded: 1999.99 gives 1 999 and -2.5 gives -2. Null and
// text, even "12", count as 0. LLONG_MIN is there because its opposite does not fit in a long
// long, so grouping its digits cannot start by negating it.
TEST(Monnaie, MontantsEtSymboles) {
    // The settings outlive a test, so each one starts from the defaults.
    monnaie::definir();
    const std::pair<Json, const char*> cas[] = {
        {Json(), "0 F"},
        {Json(0), "0 F"},
        {Json(5), "5 F"},
        {Json(125000), "125 000 F"},
        {Json(1999.99), "1 999 F"},
        {Json(-2.5), "-2 F"},
        {Json(-1234567), "-1 234 567 F"},
        {Json("12"), "0 F"},
        {Json(LLONG_MIN), "-9 223 372 036 854 775 808 F"},
    };
    for (const auto& [valeur, attendu] : cas)
        EXPECT_EQ(monnaie::francs(valeur), QString::fromUtf8(attendu)) << valeur.dump();
    EXPECT_EQ(monnaie::symbole_long(), QStringLiteral("F CFA"));
    EXPECT_EQ(monnaie::unite(), QStringLiteral(" F"));

    // Blanks around the symbol are trimmed; only the default F has a distinct long form.
    monnaie::definir(QStringLiteral("  GNF "));
    EXPECT_EQ(monnaie::symbole(), QStringLiteral("GNF"));
    EXPECT_EQ(monnaie::symbole_long(), QStringLiteral("GNF"));
    EXPECT_EQ(monnaie::francs(1500), QStringLiteral("1 500 GNF"));
    // A symbol of blanks alone falls back to F.
    monnaie::definir(QStringLiteral("   "));
    EXPECT_EQ(monnaie::symbole(), QStringLiteral("F"));
}

TEST(Monnaie, ModesLusDeLInstanceOuDeLaConfiguration) {
    monnaie::definir();
    EXPECT_EQ(monnaie::modes_connus().size(), 6u);
    // Two of the five entries survive: an empty code, a bare number and a missing code are
    // dropped, while a null label is replaced by the code.
    const Json servis = Json::parse(R"([{"code": "wave", "libelle": "Wave"}, {"code": "", "libelle": "rien"},
                                        {"code": "mtn_money", "libelle": null}, 7, {"libelle": "sans code"}])");
    monnaie::definir(QStringLiteral("F"), servis);
    const Json attendus = Json::parse(R"([["wave", "Wave"], ["mtn_money", "mtn_money"]])");
    EXPECT_EQ(monnaie::modes_connus(), attendus);
    // What the configuration keeps reads back the same.
    monnaie::definir(QStringLiteral("F"), attendus);
    EXPECT_EQ(monnaie::modes_connus(), attendus);
    // A reopened row keeps a mode the instance no longer proposes.
    const monnaie::Modes proposes = monnaie::modes_proposes(QStringLiteral("cheque"));
    // The two configured modes plus the row's own, added last; fatal, since back() needs a
    // non-empty list.
    ASSERT_EQ(proposes.size(), 3);
    EXPECT_EQ(proposes.back(), (monnaie::Mode{QStringLiteral("cheque"), QStringLiteral("Chèque")}));
    // A mode already proposed is not added twice.
    EXPECT_EQ(monnaie::modes_proposes(QStringLiteral("wave")).size(), 2);
    // An empty list brings back the six defaults.
    monnaie::definir(QStringLiteral("F"), Json::array());
    EXPECT_EQ(monnaie::modes_connus().size(), 6u);
    monnaie::definir();
}

}  // namespace
