#include "donnees/heure_de_l_ecole.h"

#include "donnees/familles.h"
#include "regles/emploi/fuseaux.h"

namespace instance::heure {

std::string fuseau(Services& s, const std::string& ecole) {
    return fuseaux::du_pays(QString::fromStdString(familles::pays_de_l_ecole(s, ecole))).toStdString();
}

std::string aujourdhui(Services& s, const std::string& ecole) {
    return fuseaux::jour_dans(QString::fromStdString(fuseau(s, ecole)), s.temps.maintenant_us());
}

}  // namespace instance::heure
