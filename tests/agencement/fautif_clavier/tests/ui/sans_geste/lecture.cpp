// A screen's test that only reads: it must be refused for sending no event.
#include "soutien/gestes.h"

TEST(SansGeste, lit_seulement) {
    ecran::Ecran ecran;
    // QTest::keyClick(ecran.champ, Qt::Key_Return) in a comment is no event.
    const char* texte = "QTest::mouseClick(";
    EXPECT_EQ(soutien::lu(ecran.champ), QString::fromUtf8(texte));
}
