// What a family account's write must respect besides its fields: its children, named `enfants`
// by the seed and the office's views and `eleves` by the imports, kept as one list under both
// keys; a link "tuteur" when none is given; and a telephone or an e-mail that no other parent
// account holds.
#pragma once

#include "donnees/schema.h"
#include "donnees/services.h"
#include "socle/json.h"

#include <string>

namespace instance::familles {

// Before `ligne` (the parent row about to be written, its body merged in) is stored: the
// children list the body gave (`eleves` over `enfants` when it gave both) under both keys, every
// child a pupil of the instance; the link defaulted; the telephone and the e-mail the body gives
// checked against the other accounts. Complaints go to `champs`, one list of sentences per key.
void accorder(Services& s, Json& ligne, const Json& corps, Json& champs);

// A telephone in the school's one form (« +223 76 40 12 18 »), whatever its spelling (blanks,
// dots, hyphens, brackets, « 00 » or the school's prefix without « + »); a text that holds no
// number, or more than one, stays as typed.
std::string telephone_de_l_ecole(const std::string& tape);

// The telephones of a row about to be written in the school's one form: a parent's, a pupil's
// guardian's.
void ranger(const Ressource& r, Json& ligne);

}  // namespace instance::familles
