// A folder still listed as to convert although it passes: the list must lose it.
#include <QTest>

TEST(DejaFait, au_clavier) {
    ecran::Ecran ecran;
    QTest::mouseClick(ecran.bouton, Qt::LeftButton);
    EXPECT_EQ(ecran.etat->text(), QStringLiteral("fait"));
}
