// CTest label: rendu
// The choice of QR symbol: Micro QR when one holds the text, else the smallest QR symbol at level
// M raised while its version holds, one encoding mode for the whole text, Latin-1 bytes before
// UTF-8, and a text too long for any symbol refused.
#include "rendu/rendu_modele.h"
#include "socle/erreurs.h"

#include <gtest/gtest.h>

#include <QString>

TEST(SymboleQr, le_plus_petit_symbole_d_un_seul_mode) {
    struct Cas {
        QString texte;
        bool micro;
        int cote;
        char niveau;
        const char* pourquoi;
    };
    const QString e_accent(14, QChar(0xE9));
    const QString euros(5, QChar(0x20AC));
    for (const Cas& c : {
             Cas{QStringLiteral("HELLO"), true, 13, 'M', "five letters: M2 at level M"},
             Cas{QStringLiteral("12345678"), true, 13, 'M', "eight digits: M2"},
             Cas{QStringLiteral("HELLO WORLD"), true, 15, 'M', "eleven letters: M3"},
             Cas{QStringLiteral("hello"), true, 15, 'M', "bytes need M3"},
             // 41 bytes in one mode need version 3; a letter then forty digits in two modes would
             // hold in version 2.
             Cas{QStringLiteral("a") + QString(40, QLatin1Char('7')), false, 29, 'M', "one mode"},
             // 14 bytes in ISO 8859-1 hold in version 1; 28 bytes of UTF-8 would need version 3.
             Cas{e_accent, false, 21, 'M', "Latin-1"},
             // 15 bytes of UTF-8: version 2 at M, which also holds them at Q but not at H.
             Cas{euros, false, 25, 'Q', "raised to Q"},
             Cas{QString(2331, QLatin1Char('a')), false, 177, 'M', "the largest symbol"},
         }) {
        const rendu_modele::SymboleQr s = rendu_modele::symbole_qr(c.texte);
        EXPECT_EQ(s.micro, c.micro) << c.pourquoi;
        EXPECT_EQ(s.cote, c.cote) << c.pourquoi;
        EXPECT_EQ(s.niveau, c.niveau) << c.pourquoi;
        ASSERT_EQ(s.modules.size(), static_cast<size_t>(c.cote * c.cote)) << c.pourquoi;
        // The finder's corner module, no quiet zone.
        EXPECT_TRUE(s.sombre(0, 0)) << c.pourquoi;
    }
    EXPECT_THROW(rendu_modele::symbole_qr(QString(2332, QLatin1Char('a'))), ValeurRefusee);
}
