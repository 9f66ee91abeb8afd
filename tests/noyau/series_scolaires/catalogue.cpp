// The absence, mark and lesson series are the product's own, under the names the catalogue's
// charts give them, and none of them draws anything from no row.
#include "appel.h"

#include "catalogue/ressources.h"
#include "soutien/impression.h"

using namespace essai_scolaires;

namespace {

const char* const SCOLAIRES[] = {
    "absences_par_jour",         "absences_heures_par_classe", "absences_par_statut",
    "absences_par_classe_eleves", "justificatifs_par_statut",  "justificatifs_par_semaine",
    "notes_distribution",        "notes_moyenne_par_classe",   "bulletins_moyenne_par_classe",
    "bulletins_reussite",        "evaluations_par_mois",       "evaluations_par_matiere",
    "seances_par_semaine",       "seances_prevues_faites",     "seances_heures_par_enseignant",
};

}  // namespace

TEST(SeriesScolaires, chaque_nom_est_une_serie_du_produit_vide_sans_ligne) {
    const QStringList catalogue = ressources::noms_des_series();
    for (const char* nom : SCOLAIRES) {
        const QString n = QString::fromUtf8(nom);
        EXPECT_TRUE(catalogue.contains(n)) << nom;
        EXPECT_TRUE(series::serie_integree(n)) << nom;
        ASSERT_NE(series::serie_nommee(n), nullptr) << nom;
        for (const bool tout : {true, false}) {
            const Donnees d = appeler(nom, {}, autres_de(), tout);
            EXPECT_TRUE(d.vide()) << nom;
        }
    }
}
