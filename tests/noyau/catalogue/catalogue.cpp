// CTest label: series_scolaires
// The absence, mark and lesson series are the product's own, under the names the catalogue's
// charts give them, and none of them draws anything from no row.
#include "noyau/series/appel.h"

#include "catalogue/ressources.h"
#include "soutien/impression.h"

using namespace essai_scolaires;

namespace {

// Written out by hand instead of read from the catalogue, so a name changed or dropped there makes
// the test fail.
const char* const SCOLAIRES[] = {
    "absences_par_jour",          "absences_heures_par_classe", "absences_par_statut",
    "absences_par_classe_eleves", "justificatifs_par_statut",   "justificatifs_par_semaine",
    "notes_distribution",         "notes_moyenne_par_classe",   "bulletins_moyenne_par_classe",
    "bulletins_reussite",         "evaluations_par_mois",       "evaluations_par_matiere",
    "seances_par_semaine",        "seances_prevues_faites",     "seances_heures_par_enseignant",
};

}  // namespace

TEST(SeriesScolaires, chaque_nom_est_une_serie_du_produit_vide_sans_ligne) {
    const QStringList catalogue = ressources::noms_des_series();
    for (const char* nom : SCOLAIRES) {
        const QString n = QString::fromUtf8(nom);
        EXPECT_TRUE(catalogue.contains(n)) << nom;
        EXPECT_TRUE(series::serie_integree(n)) << nom;
        // Stops the test here, because the next step calls the series by this name.
        ASSERT_NE(series::serie_nommee(n), nullptr) << nom;
        // Both values of the flag must give an empty result, so neither setting may draw something
        // from no row.
        for (const bool tout : {true, false}) {
            const Donnees d = appeler(nom, {}, autres_de(), tout);
            EXPECT_TRUE(d.vide()) << nom;
        }
    }
}

TEST(SeriesDuCatalogue, chaque_nom_des_graphiques_est_une_serie_vide_sans_ligne) {
    const QStringList noms_ = ressources::noms_des_series();
    // Without this check an empty list would skip the loop and the test would pass with nothing
    // verified.
    ASSERT_FALSE(noms_.isEmpty());
    for (const QString& nom : noms_) {
        EXPECT_TRUE(series::serie_integree(nom)) << nom.toStdString();
        ASSERT_NE(series::serie_nommee(nom), nullptr) << nom.toStdString();
        EXPECT_TRUE(appeler(nom.toUtf8().constData(), {}).vide()) << nom.toStdString();
    }
    EXPECT_NO_THROW(ressources::GRAPHES());
    // The product's own charts must pass the same check that throws std::logic_error for an
    // unknown series in the next test.
    EXPECT_NO_THROW(ressources::verifier_les_series(ressources::GRAPHES()));
}

TEST(SeriesDuCatalogue, un_graphique_sans_serie_du_produit_est_refuse) {
    const ressources::Graphe inconnu{.genre = "barres", .titre = "Par mois", .serie = "pas_une_serie"};
    // One chart with an unknown series name is enough to refuse the whole set.
    EXPECT_THROW(ressources::verifier_les_series({{QStringLiteral("ventes"), {inconnu}}}), std::logic_error);
    // A series a test takes away leaves its chart out of the overview, never the catalogue broken.
    series::enregistrer_serie(QStringLiteral("absences_par_jour"), {});
    // The name now finds no series, yet the next check still accepts the chart that uses it. The
    // check therefore does not depend on the series being available at that moment.
    EXPECT_EQ(series::serie_nommee(QStringLiteral("absences_par_jour")), nullptr);
    EXPECT_NO_THROW(ressources::verifier_les_series(ressources::GRAPHES()));
    // The registration outlives this call, so the series must be put back before the test ends, or
    // later tests in the same process would find it missing.
    series::retablir_serie(QStringLiteral("absences_par_jour"));
    EXPECT_NE(series::serie_nommee(QStringLiteral("absences_par_jour")), nullptr);
}
