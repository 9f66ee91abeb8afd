// A folder still to convert: its direct calls are not reported yet.
TEST(PasEncore, a_la_main) {
    ecran::Ecran ecran;
    ecran.charger();
    ecran.bouton->click();
    ecran.charger();
}
