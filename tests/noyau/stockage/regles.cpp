// CTest label: verrou
#include "stockage/verrou.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString VIDE_ = QStringLiteral("Le code ne peut pas être vide.");
const QString CHIFFRES = QStringLiteral("Le code ne contient que des chiffres.");
const QString PHRASE =
    QStringLiteral("Une phrase de passe fait au moins 12 caractères (ou choisissez un code de 6 chiffres).");
const QString REPETE = QStringLiteral("Cette phrase répète trop les mêmes lettres.");
const QString COURT = QStringLiteral("Le code fait au moins 6 chiffres.");
const QString UN_CHIFFRE = QStringLiteral("Un seul chiffre répété se devine du premier coup.");

QString u(const char32_t* texte) { return QString::fromUcs4(texte); }

}  // namespace

TEST(VerrouRegles, CodeOuPhrase) {
    const std::vector<std::pair<QString, bool>> cas = {
        {QString(), true},
        {QStringLiteral("0"), false},
        {QStringLiteral("0123456789"), false},
        {QStringLiteral(" 123456"), true},
        {QStringLiteral("123456\n"), true},
        {QStringLiteral("12a456"), true},
        {u(U"\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16"), true},  // full-width digits
        {u(U"\u0661\u0662\u0663\u0664\u0665\u0666"), true},  // Arabic-Indic digits
    };
    for (const auto& [code, phrase] : cas) {
        EXPECT_EQ(verrou::est_une_phrase(code), phrase) << code.toStdString();
    }
}

// The reason of each refusal, in the order the rules are tried, and what the gauge says of it:
// a refused code is always rank 0, whatever the reason.
TEST(VerrouRegles, PhrasesDeRefusEtJaugeZero) {
    const std::vector<std::pair<QString, QString>> cas = {
        {QString(), VIDE_},
        {QStringLiteral("      "), VIDE_},
        {u(U"\u3000\t\n"), VIDE_},
        {QStringLiteral("12345"), COURT},
        {QStringLiteral("111111"), UN_CHIFFRE},
        {QStringLiteral("7777777777777"), UN_CHIFFRE},
        {u(U"\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16"), CHIFFRES},
        {QStringLiteral(" 12345"), CHIFFRES},
        {QStringLiteral("ab1"), CHIFFRES},
        {QStringLiteral("a\u00B2bcde"), CHIFFRES},  // a superscript digit is a digit
        {QStringLiteral(" 123456"), PHRASE},
        {QStringLiteral("abcdef"), PHRASE},
        {QStringLiteral("abcdefghijk"), PHRASE},
        {QStringLiteral("éèàùçô"), PHRASE},
        {QStringLiteral("abcdABCDabcd"), REPETE},
        {QStringLiteral("aaaa aaaa aaaa"), REPETE},
    };
    for (const auto& [code, raison] : cas) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(verrou::code_acceptable(code), raison);
        EXPECT_EQ(verrou::force(code), (std::pair{0, QStringLiteral("trop court")}));
    }
    EXPECT_EQ(verrou::entropie(QString()), 0.0);
}

// Accepted codes: no upper limit and no rule on runs, dates or pairs; the estimate and the gauge
// on the worked values, thresholds included.
TEST(VerrouRegles, EntropieEtRangsSurLesValeursTravaillees) {
    struct Cas {
        QString code;
        double bits;
        int rang;
        const char* mot;
    };
    const std::vector<Cas> cas = {
        {QStringLiteral("583920"), 19.93, 1, "faible"},
        {QStringLiteral("1212121212"), 13.29, 1, "faible"},
        {QStringLiteral("123456"), 19.93, 1, "faible"},
        {QStringLiteral("202620262026"), 19.93, 1, "faible"},  // three distinct: useful length 6
        {QStringLiteral("123456123456"), 39.86, 1, "faible"},
        {QStringLiteral("1234567123456"), 43.19, 2, "moyen"},
        {QStringLiteral("abcdefghijkl"), 56.41, 2, "moyen"},
        {QStringLiteral("abcdefGHIJKL"), 68.41, 3, "bon"},
        {QStringLiteral("abcDEF123!?-"), 78.66, 3, "bon"},
        {QStringLiteral("le lait de la vache noir"), 114.12, 4, "solide"},
        {QStringLiteral("abcdeabcdeabcde"), 47.0, 2, "moyen"},  // useful length: twice the 5 distinct
        {u(U"\u3042\u3044\u3046\u3048\u304A\u304B\u304D\u304F\u3051\u3053\u3055\u3057"), 12.0, 1, "faible"},
        {QStringLiteral("ÉCOLE élève ÇA"), 80.19, 4, "solide"},
        {QStringLiteral("1234512345123456"), 39.86, 1, "faible"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(verrou::code_acceptable(c.code), QString());
        EXPECT_NEAR(verrou::entropie(c.code), c.bits, 0.005);
        EXPECT_EQ(verrou::force(c.code), (std::pair{c.rang, QString::fromUtf8(c.mot)}));
    }
    // Exactly on a threshold (a script without case: alphabet 2, one bit per distinct character).
    QString vingt;
    for (char32_t c = 0x4E00; c < 0x4E00 + 20; ++c) vingt += QString::fromUcs4(&c, 1);
    EXPECT_DOUBLE_EQ(verrou::entropie(vingt), 20.0);
    EXPECT_EQ(verrou::force(vingt).first, 1);
    QString quarante;
    for (char32_t c = 0x4E00; c < 0x4E00 + 40; ++c) quarante += QString::fromUcs4(&c, 1);
    EXPECT_DOUBLE_EQ(verrou::entropie(quarante), 40.0);
    EXPECT_EQ(verrou::force(quarante), (std::pair{2, QStringLiteral("moyen")}));
    QString quatre_vingts;
    for (char32_t c = 0x4E00; c < 0x4E00 + 80; ++c) quatre_vingts += QString::fromUcs4(&c, 1);
    EXPECT_EQ(verrou::force(quatre_vingts), (std::pair{4, QStringLiteral("solide")}));
}

// The character classes behind the alphabet size.
TEST(VerrouRegles, ClassesDeCaracteres) {
    auto alphabet = [](const QString& code) {
        return std::exp2(verrou::entropie(code) / static_cast<double>(std::min<qsizetype>(code.size(), 24)));
    };
    // Each text has all its characters distinct, so the useful length is the length.
    const std::vector<std::pair<QString, double>> cas = {
        {QStringLiteral("éèàùçôîïûœæß"), 26},       // accented lower case
        {QStringLiteral("ÉÈÀÙÇÔÎÏÛŒÆ"), 26},        // accented upper case
        {QStringLiteral("abcdefghijk\u00AA"), 26},  // ª has the Lowercase property
        {QStringLiteral("abcdefghijk\u2160"), 52},  // Ⅰ has the Uppercase property
        {QStringLiteral("abcdefghijk "), 27},      {QStringLiteral("abcdefghijk\u00A0"), 27},  // no-break space
        {QStringLiteral("abcdefghijk\u0661"), 36},                                             // an Arabic-Indic digit
        {QStringLiteral("abcdefghijk\u00BD"), 26},  // ½ is a number but not a digit: no class
        {QStringLiteral("abcdefghijk\u20AC"), 58},  // a symbol
        {QStringLiteral("abcdefghijk\u0301"), 58},  // a combining mark
    };
    for (const auto& [code, taille] : cas) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_NEAR(alphabet(code), taille, 1e-9);
    }
}
