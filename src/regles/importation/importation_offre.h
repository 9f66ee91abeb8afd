#pragma once
// The registry of import kinds and the offer of a screen: which kinds the list screen of a
// resource proposes, in order, and of those the ones this person may run, here, against this
// instance. "Les imports qu'un écran propose — ceux que cette personne peut faire, ici."

#include "regles/importation/importation_moteur.h"

#include <QList>
#include <QMap>

namespace importation {

// The lowest revision of the instance's API against which the past-years kind is offered.
inline constexpr int REVISION_ARCHIVES = 48;

// The kinds' descriptors in the registry's order, each under its kind's code.
using Registre = QList<const Descripteur*>;
const Registre& MOTEURS();
// The descriptor of a kind by its code (none for a code the registry does not hold).
const Descripteur* moteur_du_type(const QString& code, const Registre& registre = MOTEURS());

// The kind codes the list screen of each resource offers, in the order they are proposed.
const QMap<QString, QStringList>& TYPES_PAR_RESSOURCE();

// The kinds the screen of `ressource` offers this person: permitted by `droits` (none: not said by
// the instance), available for the school, and the past years only from `REVISION_ARCHIVES` on
// (0: the instance declares no revision). Reads the mirror only through `connu`.
QList<const Descripteur*> moteurs_offerts(const QString& ressource, Connu& connu, const Droits& droits,
                                          int revision = 0, const Registre& registre = MOTEURS());

}  // namespace importation
