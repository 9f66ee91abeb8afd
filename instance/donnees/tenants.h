// One teacher per subject of a class, a one-master class's master for all: the one rule every
// road that names a teacher for a class and a subject asks (an assignment, a weekly lesson of the
// timetable, a day's change of it).
#pragma once

#include "donnees/schema.h"
#include "donnees/services.h"
#include "socle/json.h"

namespace instance::tenants {

// The keys of a lesson that say who gives it and what: a change of one of them is judged again.
inline constexpr const char* COURS[] = {"enseignant", "matiere", "classe", "nature", "creneau"};

// An assignment of `r` (`affectations-enseignant`; any other resource passes): refused (400, at
// the teacher or the subject) for a teacher of another school, a subject another holds, a master
// beside another's subject or a subject beside a master.
void juger_l_affectation(Services& s, const Ressource& r, const Json& ligne);

// A lesson (`creneaux`, or a day's change `changements-edt` as the lesson it makes; any other
// resource passes): refused (400, at the teacher) when another teacher is the class's master or
// holds its subject there.
void juger_le_cours(Services& s, const Ressource& r, const Json& ligne);

}  // namespace instance::tenants
