/*
 * Builds the kit's figure card from an indicator, whose precision goes before its tone here.
 */
#include "ui/kit/cartes.h"

namespace cartes {

CarteChiffre* carte_chiffre(const Indicateur& indicateur) {
    return new CarteChiffre(indicateur.libelle, indicateur.valeur, QString(), indicateur.precision, indicateur.ton,
                            indicateur.icone, nullptr);
}

}  // namespace cartes
