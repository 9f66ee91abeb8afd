// A screen's test that sends one event and does the rest by hand: each direct call is refused.
#include "soutien/acces/ecran.h"

#include <QTest>

TEST(ALaMain, fait_tout_a_la_main) {
    ecran::Ecran ecran;
    QTest::keyClicks(ecran.champ, QStringLiteral("abc"));
    ecran.charger();
    essai::acces(ecran)._enregistrer_la_ligne(2);
    ecran.bouton->click();
    ecran.champ->setText(QStringLiteral("setText( in a string is no call"));
    essai::acces(ecran)._filtre() = QStringLiteral("x");
    emit ecran.ouvert();
    essai::acces(ecran)._tic();  // the clock's tick: permitted, no person moves the time
    ecran.verifier();
    ecran.close();
    EXPECT_EQ(essai::acces(ecran)._table()->rowCount(), 3);
    EXPECT_TRUE(essai::acces(ecran)._filtre() == QStringLiteral("x"));
}
