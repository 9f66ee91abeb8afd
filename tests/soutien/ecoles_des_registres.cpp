/*
 * Sets up a school each for Côte d'Ivoire, Cameroun and Bénin by handing their particulars to the
 * shared creer_ecole_du_pays, through a builder run once per instance.
 */
#include "ecoles_des_registres.h"

#include "fabrique_ecole.h"

namespace soutien {

namespace {

EcolesDesRegistres fabriquer(const InstanceDemo& instance) {
    const FabriqueEcole f(instance, QStringLiteral("Les écoles des registres"));
    EcolesDesRegistres e;
    // Arguments go name, sigle, town, country, class: plain strings throughout, so two swapped
    // ones would still compile.
    e.abidjan = creer_ecole_du_pays(instance, f, EcolesDesRegistres::ABIDJAN, "GSF", "Abidjan", "Côte d'Ivoire",
                                    "6e Flamboyants");
    e.douala = creer_ecole_du_pays(instance, f, EcolesDesRegistres::DOUALA, "CLR", "Douala", "Cameroun", "6e Réussite");
    e.parakou =
        creer_ecole_du_pays(instance, f, EcolesDesRegistres::PARAKOU, "CLC", "Parakou", "Bénin", "6e Cocotiers");
    return e;
}

}  // namespace

const EcolesDesRegistres& creer_ecoles_des_registres(const InstanceDemo& instance) {
    return une_fois_par_instance<EcolesDesRegistres>(instance, fabriquer);
}

}  // namespace soutien
