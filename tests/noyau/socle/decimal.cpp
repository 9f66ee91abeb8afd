// CTest label: socle
#include "socle/decimal.h"

#include <gtest/gtest.h>

#include "soutien/impression.h"

namespace {

// Fatal assertions need a function returning void, so an unreadable text is reported with EXPECT
// and the test goes on with a default value.
Decimal d(const char* t) {
    auto v = Decimal::lire(QString::fromLatin1(t));
    EXPECT_TRUE(v.has_value()) << t;
    return v.value_or(Decimal());
}

}  // namespace

TEST(Decimal, LectureEtTexte) {
    struct Cas {
        const char* entree;
        const char* texte;  // nullptr: refused
    };
    // Trailing zeros are part of the value's text: 12.50 keeps both decimals. A positive exponent
    // stays in scientific form, 1.5E-2 is written out, and 0.0000001 is small enough to switch to
    // 1E-7. The last entry has 39 digits and is refused rather than rounded.
    const Cas cas[] = {
        {"12", "12"},          {"12.50", "12.50"},
        {"-0.003", "-0.003"},  {"+7", "7"},
        {".5", "0.5"},         {"5.", "5"},
        {"1e3", "1E+3"},       {"1.5E-2", "0.015"},
        {"0.0000001", "1E-7"}, {"00012", "12"},
        {"", nullptr},         {".", nullptr},
        {"1.2.3", nullptr},    {"1e", nullptr},
        {"12a", nullptr},      {" 1", nullptr},
        {"1,5", nullptr},      {"--1", nullptr},
        {"Infinity", nullptr}, {"123456789012345678901234567890123456789", nullptr},
    };
    for (const Cas& c : cas) {
        const auto v = Decimal::lire(QString::fromLatin1(c.entree));
        if (c.texte == nullptr) {
            EXPECT_FALSE(v.has_value()) << c.entree;
        } else {
            ASSERT_TRUE(v.has_value()) << c.entree;
            EXPECT_EQ(v->texte(), QString::fromLatin1(c.texte)) << c.entree;
        }
    }
    // 28 significant digits and more are kept exactly.
    EXPECT_EQ(d("1234567890123456789012345678.5").texte(), QStringLiteral("1234567890123456789012345678.5"));
}

TEST(Decimal, ArrondisPairEtDemiSuperieur) {
    struct Cas {
        const char* v;
        int places;
        const char* pair;
        const char* demi_sup;
    };
    // The modes differ only on exact halves. 0.125 goes to the even 0.12 or up to 0.13, while
    // 0.135 gives 0.14 in both. DemiSuperieur moves away from zero, so -2.5 gives -3. A negative
    // that rounds to zero loses its sign. 1.005 is a true half here, which a binary real could not
    // hold.
    const Cas cas[] = {
        {"0.125", 2, "0.12", "0.13"},  {"0.135", 2, "0.14", "0.14"},       {"2.5", 0, "2", "3"},
        {"-2.5", 0, "-2", "-3"},       {"1.005", 2, "1.00", "1.01"},       {"7", 2, "7.00", "7.00"},
        {"-0.004", 2, "0.00", "0.00"}, {"1500.50", 1, "1500.5", "1500.5"}, {"9.995", 2, "10.00", "10.00"},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(d(c.v).fixe(c.places, Arrondi::PairLePlusProche), QString::fromLatin1(c.pair)) << c.v;
        EXPECT_EQ(d(c.v).fixe(c.places, Arrondi::DemiSuperieur), QString::fromLatin1(c.demi_sup)) << c.v;
    }
    EXPECT_EQ(d("12.349").fixe(2, Arrondi::VersZero), QStringLiteral("12.34"));
    EXPECT_EQ(d("1E+3").fixe(0), QStringLiteral("1000"));
}

TEST(Decimal, CalculExact) {
    // 0.1 + 0.2 is exactly 0.3, unlike binary reals.
    EXPECT_EQ(d("0.1") + d("0.2"), d("0.3"));
    EXPECT_EQ((d("0.1") + d("0.2")).texte(), QStringLiteral("0.3"));
    // A difference keeps the larger number of decimals of its operands, here two.
    EXPECT_EQ((d("10.50") - d("0.5")).texte(), QStringLiteral("10.00"));
    // A product adds them up: one decimal and two make three.
    EXPECT_EQ((d("1.5") * d("-2.25")).texte(), QStringLiteral("-3.375"));
    EXPECT_EQ(Decimal::diviser(d("10"), d("3"), 2).texte(), QStringLiteral("3.33"));
    EXPECT_EQ(Decimal::diviser(d("-2"), d("3"), 3).texte(), QStringLiteral("-0.667"));
    // 1 / 8 is 0.125, an exact half, so this shows that the default rounding goes to the even
    // digit.
    EXPECT_EQ(Decimal::diviser(d("1"), d("8"), 2).texte(), QStringLiteral("0.12"));
    EXPECT_EQ(Decimal::diviser(d("1"), d("8"), 2, Arrondi::DemiSuperieur).texte(), QStringLiteral("0.13"));
    EXPECT_THROW(Decimal::diviser(d("1"), d("0"), 2), std::domain_error);
    // Equality looks at the value and not at the decimals written, which decimales() still
    // reports.
    EXPECT_TRUE(d("1.50") == d("1.5"));
    EXPECT_LT(d("-1"), d("0.001"));
    EXPECT_GT(d("100"), d("99.999"));
    EXPECT_TRUE(d("3.000").est_entier());
    EXPECT_FALSE(d("3.01").est_entier());
    EXPECT_EQ(d("1.50").decimales(), 2);
    // The fraction is cut towards zero; rounding down would give -13.
    EXPECT_EQ(d("-12.9").vers_entier(), -12);
    EXPECT_DOUBLE_EQ(d("0.1").vers_reel(), 0.1);
    // The real is taken by its short text, not by its full binary expansion, which would bring a
    // long tail of digits.
    EXPECT_EQ(Decimal::depuis_reel(0.1)->texte(), QStringLiteral("0.1"));
    EXPECT_EQ(Decimal(125000).texte(), QStringLiteral("125000"));
}
