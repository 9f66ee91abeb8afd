#include "donnees/heure_de_l_ecole.h"

#include "donnees/familles.h"
#include "regles/tableur/tableur_fuseaux.h"

namespace instance::heure {

std::string fuseau(Services& s, const std::string& ecole) {
    return tableur::fuseau_du_pays(QString::fromStdString(familles::pays_de_l_ecole(s, ecole))).toStdString();
}

std::string aujourdhui(Services& s, const std::string& ecole) {
    return tableur::jour_dans_le_fuseau(QString::fromStdString(fuseau(s, ecole)), s.temps.maintenant_us());
}

}  // namespace instance::heure
