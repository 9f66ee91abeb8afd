// A screen's test that types through the shared helper and reads the visible widgets: accepted.
#include "soutien/acces/ecran.h"
#include "soutien/gestes.h"

TEST(ParLAide, tape_par_l_aide) {
    ecran::Ecran ecran;
    soutien::taper_et_valider(ecran.champ, QStringLiteral("abc"));
    soutien::cliquer(ecran.bouton);
    EXPECT_EQ(essai::acces(ecran)._table()->rowCount(), 1);
    EXPECT_EQ(config::charger(QString()).identifiant, QString());  // a namespace's loader, not a screen's
}
