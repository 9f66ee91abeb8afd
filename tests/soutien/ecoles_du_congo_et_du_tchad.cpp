/*
 * Makes the Kinshasa, N'Djamena and Lomé schools with one FabriqueEcole, through a builder run
 * once per instance.
 */
#include "ecoles_du_congo_et_du_tchad.h"

#include "fabrique_ecole.h"

namespace soutien {

namespace {

EcolesDuCongoEtDuTchad fabriquer(const InstanceDemo& instance) {
    const FabriqueEcole f(instance, QStringLiteral("Les écoles du Congo et du Tchad"));
    EcolesDuCongoEtDuTchad e;
    // No date is passed: creer_ecole_du_pays takes the year from EcolesDuSahel's constants. The
    // country's text goes to the API and into `pays` alike.
    e.kinshasa = creer_ecole_du_pays(instance, f, EcolesDuCongoEtDuTchad::KINSHASA, "CMA", "Kinshasa", "RD Congo",
                                     "1ère B Mont Amba");
    e.ndjamena =
        creer_ecole_du_pays(instance, f, EcolesDuCongoEtDuTchad::NDJAMENA, "LAN", "N'Djamena", "Tchad", "6e Al-Nour");
    e.lome = creer_ecole_du_pays(instance, f, EcolesDuCongoEtDuTchad::LOME, "ELR", "Lomé", "Togo", "6e Rôniers");
    return e;
}

}  // namespace

const EcolesDuCongoEtDuTchad& creer_ecoles_du_congo_et_du_tchad(const InstanceDemo& instance) {
    return une_fois_par_instance<EcolesDuCongoEtDuTchad>(instance, fabriquer);
}

}  // namespace soutien
