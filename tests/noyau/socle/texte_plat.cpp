// CTest label: socle
#include "socle/texte.h"

#include <gtest/gtest.h>

#include "soutien/impression.h"

namespace {

struct Cas {
    const char* texte;
    const char* plat;
};

}  // namespace

TEST(TextePlat, TableDesFormesRepliees) {
    for (const Cas& c : {
             Cas{"", ""},
             Cas{"Élève", "eleve"},
             Cas{"NOËL", "noel"},
             Cas{"Ça va", "ca va"},
             Cas{"  Jean-Pierre  L'Hôte, 3e  ", "  jean-pierre  l'hote, 3e  "},
             Cas{"Œuvre", "œuvre"},          // œ has no mark to drop and is not split
             Cas{"Straße", "straße"},        // lower-casing keeps ß
             Cas{"ﬁn ²", "ﬁn ²"},            // compatibility forms stay
             Cas{"İstanbul", "istanbul"},    // the dot of İ's lower case is a mark, dropped
             Cas{"e\u0301te\u0300", "ete"},  // marks typed apart go as well
             Cas{"ǅ Ǉ", "ǆ ǉ"},              // title-case and capital digraphs
             Cas{"Nguyễn Thị Ánh", "nguyen thi anh"},
             Cas{"ΟΔΥΣΣΕΎΣ", "οδυσσευς"},  // a final capital sigma lowers to ς
             Cas{"ΣΑ Σ", "σα σ"},
             Cas{"ΑΣ'", "ας'"},  // an apostrophe does not end the word's case
             Cas{"ΟΔΟΣ'Α", "οδοσ'α"},
             Cas{"x\u20DD", "x\u20DD"},                            // an enclosing mark stays
             Cas{"a\u0903b", "a\u0903b"},                          // a spacing mark stays
             Cas{"\u0BCA", "\u0BC6\u0BBE"},                        // decomposed into two spacing vowel signs
             Cas{"한국", "\u1112\u1161\u11AB\u1100\u116E\u11A8"},  // syllables decompose to jamo
             Cas{"𝐀É🙂", "𝐀e🙂"},                       // beyond the BMP
         }) {
        EXPECT_EQ(texte::plat(QString::fromUtf8(c.texte)), QString::fromUtf8(c.plat)) << c.texte;
    }
    // A format character (here a leading U+FEFF) is no mark: it stays.
    EXPECT_EQ(texte::plat(QChar(0xFEFF) + QStringLiteral("À")), QChar(0xFEFF) + QStringLiteral("a"));
}

TEST(TextePlat, RepliUneSecondeFoisNeChangeRienEtRaccourcitParfois) {
    for (const char* t : {"Élève", "ΟΔΥΣΣΕΎΣ", "Nguyễn", "İ", "한국어", "e\u0301", "déjà-vu"}) {
        const QString une = texte::plat(QString::fromUtf8(t));
        EXPECT_EQ(texte::plat(une), une) << t;
    }
    const QString decompose = QString::fromUtf8("e\u0301le\u0300ve");
    EXPECT_EQ(texte::plat(decompose).size(), 5);
    EXPECT_LT(texte::plat(decompose).size(), decompose.size());
}

TEST(TextePlat, UneValeurQuiNestPasUnTexteEstReplieeDepuisSaFormeTexte) {
    EXPECT_EQ(texte::plat(Json(12)), QStringLiteral("12"));
    EXPECT_EQ(texte::plat(Json(12.5)), QStringLiteral("12.5"));
    EXPECT_EQ(texte::plat(Json(true)), QStringLiteral("true"));
    EXPECT_EQ(texte::plat(Json("ÉTÉ")), QStringLiteral("ete"));
}

TEST(TextePlat, MinusculesSansRepliDesAccents) {
    EXPECT_EQ(texte::minuscules(QStringLiteral("ÉLÈVE")), QStringLiteral("élève"));
    EXPECT_EQ(texte::minuscules(QString::fromUtf8("ΟΔΟΣ ΣΑ")), QString::fromUtf8("οδος σα"));
    // The context of a final sigma is read across a surrogate pair.
    EXPECT_EQ(texte::minuscules(QString::fromUtf8("𝐀Σ")), QString::fromUtf8("𝐀ς"));
    EXPECT_EQ(texte::minuscules(QString::fromUtf8("İ")), QString::fromUtf8("i\u0307"));
}
