/*
 * Builds the table that pairs each menu code with the factory of its screen, and hands the same
 * table to every caller. The headers above supply the screen classes the factories are
 * instantiated for, so adding a screen takes both its header and an entry here.
 */
#include "ui/etablissement/registre.h"

#include "ui/etablissement/administration.h"
#include "ui/etablissement/configuration.h"
#include "ui/etablissement/direction.h"
#include "ui/etablissement/etablissement.h"
#include "ui/etablissement/finances.h"
#include "ui/etablissement/impayes.h"
#include "ui/etablissement/listes_bureau.h"
#include "ui/etablissement/notifications.h"
#include "ui/etablissement/rentabilite.h"

namespace ui::etablissement {

const ecran::Registre& ECRANS_ETABLISSEMENT() {
    // A static local is built at the first call, not at program load, so it does not depend on the
    // order in which other files' globals are initialised; C++ also guarantees a single
    // construction if threads race. The reference returned stays valid until the program ends.
    static const ecran::Registre r = {{QStringLiteral("encaissements"), ecran::fabrique<EcranEncaissements>()},
                                      {QStringLiteral("impayes"), ecran::fabrique<EcranImpayes>()},
                                      {QStringLiteral("eleves"), ecran::fabrique<EcranScolarite>()},
                                      {QStringLiteral("parents"), ecran::fabrique<EcranFamilles>()},
                                      {QStringLiteral("ecoles"), ecran::fabrique<EcranEcoles>()},
                                      {QStringLiteral("enseignants"), ecran::fabrique<EcranEnseignants>()},
                                      {QStringLiteral("absences"), ecran::fabrique<EcranAbsences>()},
                                      {QStringLiteral("configuration"), ecran::fabrique<EcranConfiguration>()},
                                      {QStringLiteral("administration"), ecran::fabrique<EcranAdministration>()},
                                      {QStringLiteral("notifications"), ecran::fabrique<EcranNotifications>()},
                                      {QStringLiteral("rentabilite"), ecran::fabrique<EcranRentabilite>()},
                                      {QStringLiteral("finances"), ecran::fabrique<EcranFinances>()},
                                      {QStringLiteral("direction"), ecran::fabrique<EcranDirection>()}};
    return r;
}

}  // namespace ui::etablissement
