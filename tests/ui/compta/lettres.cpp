// CTest label: documents
// Amounts in French words, as the receipts of the school write them; the amount in figures with
// the currency's long symbol; the receipt's date.
#include "regles/compta/en_lettres.h"
#include "socle/monnaie.h"
#include "soutien/jour_des_essais.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

// The amount is a Json so that one table can mix whole numbers, fractions, text, null, a boolean
// and an array. The words are UTF-8 bytes, decoded only when compared.
struct Cas {
    Json montant;
    const char* mots;
};

}  // namespace

TEST(EnLettres, les_mots_de_la_table_des_recus) {
    // "cent" and "vingt" take their plural s only when multiplied and not followed by another
    // numeral: 200 is "deux cents", 201 "deux cent un". "mille" counts as a numeral, so 80000
    // gives "quatre-vingt mille"; "million" and "milliard" are nouns, so 80000000 keeps the s in
    // "quatre-vingts millions". A fractional number loses its fraction (12.9 reads as twelve),
    // while the text "12.5" reads as zero; whole text may carry blanks and a plus sign.
    const Cas cas[] = {
        {Json(0), "zéro"},
        {Json(), "zéro"},
        {Json(""), "zéro"},
        {Json("12.5"), "zéro"},
        {Json("abc"), "zéro"},
        {Json(12.9), "douze"},
        {Json(16), "seize"},
        {Json(17), "dix-sept"},
        {Json(21), "vingt-et-un"},
        {Json(31), "trente-et-un"},
        {Json(61), "soixante-et-un"},
        {Json(69), "soixante-neuf"},
        {Json(70), "soixante-dix"},
        {Json(71), "soixante-et-onze"},
        {Json(72), "soixante-douze"},
        {Json(79), "soixante-dix-neuf"},
        {Json(80), "quatre-vingts"},
        {Json(81), "quatre-vingt-un"},
        {Json(90), "quatre-vingt-dix"},
        {Json(91), "quatre-vingt-onze"},
        {Json(99), "quatre-vingt-dix-neuf"},
        {Json(100), "cent"},
        {Json(101), "cent un"},
        {Json(121), "cent vingt-et-un"},
        {Json(180), "cent quatre-vingts"},
        {Json(200), "deux cents"},
        {Json(201), "deux cent un"},
        {Json(280), "deux cent quatre-vingts"},
        {Json(1000), "mille"},
        {Json(1001), "mille un"},
        {Json(1080), "mille quatre-vingts"},
        {Json(2000), "deux mille"},
        {Json(15000), "quinze mille"},
        {Json(21000), "vingt-et-un mille"},
        {Json(71000), "soixante-et-onze mille"},
        {Json(80000), "quatre-vingt mille"},
        {Json(81000), "quatre-vingt-un mille"},
        {Json(100000), "cent mille"},
        {Json(180000), "cent quatre-vingt mille"},
        {Json(200000), "deux cent mille"},
        {Json(280000), "deux cent quatre-vingt mille"},
        {Json(125000), "cent vingt-cinq mille"},
        {Json("125000"), "cent vingt-cinq mille"},
        {Json(" +1500 "), "mille cinq cents"},
        {Json(12345), "douze mille trois cent quarante-cinq"},
        {Json(999999), "neuf cent quatre-vingt-dix-neuf mille neuf cent quatre-vingt-dix-neuf"},
        {Json(1000000), "un million"},
        {Json(1200000), "un million deux cent mille"},
        {Json(2000000), "deux millions"},
        {Json(80000000), "quatre-vingts millions"},
        {Json(200000000), "deux cents millions"},
        {Json(1000000000), "un milliard"},
        {Json(2000000001LL), "deux milliards un"},
        {Json(2500000000LL), "deux milliards cinq cents millions"},
        // Beyond the rule, a text all the same.
        {Json(true), "zéro"},
        {Json::array({1}), "zéro"},
        {Json(1000000000000LL), "mille milliards"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(en_lettres::en_lettres(c.montant), QString::fromUtf8(c.mots)) << c.montant.dump();
    EXPECT_EQ(en_lettres::en_lettres(-21), QStringLiteral("moins vingt-et-un"));
    // The magnitude of LLONG_MIN is one more than LLONG_MAX, so it cannot be negated within a long
    // long. At both ends some text is required, with no wording fixed.
    EXPECT_FALSE(en_lettres::en_lettres(LLONG_MIN).isEmpty());
    EXPECT_FALSE(en_lettres::en_lettres(LLONG_MAX).isEmpty());
}

TEST(EnLettres, les_chiffres_avec_le_symbole_long_de_l_instance) {
    // The symbol outlives each call, so the default is set first, whatever ran before in the same
    // process.
    monnaie::definir();
    // Unreadable text gives a dash here where the words give "zéro"; null and empty text still
    // count as 0. Digits group by three from the right, with the sign in front: -1234567 becomes
    // -1, 234, 567.
    const std::pair<Json, const char*> cas[] = {
        {Json(125000), "125 000 F CFA"}, {Json(), "0 F CFA"},         {Json(""), "0 F CFA"},
        {Json(12.7), "12 F CFA"},        {Json("abc"), "—"},          {Json("12.5"), "—"},
        {Json(999), "999 F CFA"},        {Json(1000), "1 000 F CFA"}, {Json(-1234567), "-1 234 567 F CFA"},
    };
    for (const auto& [valeur, attendu] : cas)
        EXPECT_EQ(en_lettres::_francs(valeur), QString::fromUtf8(attendu)) << valeur.dump();
    monnaie::definir(QStringLiteral("GNF"));
    EXPECT_EQ(en_lettres::_francs(Json(125000)), QStringLiteral("125 000 GNF"));
    // Puts the default symbol back, or later tests in this process would read amounts in GNF.
    monnaie::definir();
}

TEST(EnLettres, la_date_du_recu_et_les_mois) {
    const QString aujourd_hui = soutien::aujourdhui_a_l_ecole().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(en_lettres::_date_fr(Json("2026-03-15T10:42:00+00:00")), QStringLiteral("15/03/2026"));
    EXPECT_EQ(en_lettres::_date_fr(Json("2026-03-15")), QStringLiteral("15/03/2026"));
    // Whatever is not an ISO date falls back to today at the school: null, empty text, a date
    // already in day-first order, and 2026-02-30, which has the right shape but is no calendar
    // day.
    for (const Json& v : {Json(), Json(""), Json("15/03/2026"), Json("2026-02-30")})
        EXPECT_EQ(en_lettres::_date_fr(v), aujourd_hui) << v.dump();
    // Slot 0 is empty so that a month's number, 1 to 12, is its index without any shift.
    EXPECT_EQ(en_lettres::MOIS[0], QString());
    EXPECT_EQ(en_lettres::MOIS[3], QStringLiteral("Mars"));
    EXPECT_EQ(en_lettres::MOIS[8], QStringLiteral("Août"));
    EXPECT_EQ(en_lettres::MOIS[12], QStringLiteral("Décembre"));
}
