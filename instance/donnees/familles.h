// What a family account's write must respect besides its fields: its children, named `enfants`
// by the seed and the office's views and `eleves` by the imports, kept as one list under both
// keys; a link "tuteur" when none is given; and a telephone or an e-mail that no other parent
// account holds.
#pragma once

#include "donnees/schema.h"
#include "donnees/services.h"
#include "socle/json.h"

#include <string>
#include <vector>

namespace instance::familles {

// Before `ligne` (the parent row about to be written, its body merged in) is stored: the
// children list the body gave (`eleves` over `enfants` when it gave both) under both keys, every
// child a pupil of the instance; the link defaulted; the telephone and the e-mail the body gives
// checked against the other accounts. Complaints go to `champs`, one list of sentences per key.
void accorder(Services& s, Json& ligne, const Json& corps, Json& champs);

// The country of a school (its `pays`), "" when the school is not known.
std::string pays_de_l_ecole(Services& s, const std::string& ecole);

// A telephone in the one form of the schools of `pays` (« +225 07 08 09 10 11 » in Côte d'Ivoire,
// Mali's form for an unknown country), whatever its spelling (blanks, dots, hyphens, brackets,
// « 00 » or the country's prefix without « + »); a text that holds no number, or more than one,
// stays as typed.
std::string telephone_de_l_ecole(const std::string& tape, const std::string& pays);

// The number the body of a write gives a row (`corps`, merged into `ligne`, its school known) at
// the field a family or a colleague is called at (`tableur::champ_du_telephone`): refused at that
// field when the telephone library finds it valid neither for the school's country nor by its own
// code. A row updated (`avant`, as stored) keeps the number it held without a word: only a number
// given anew is judged.
void juger_le_numero(Services& s, const Ressource& r, const Json& ligne, const Json& corps, Json& champs,
                     const Json* avant = nullptr);

// The telephones of a row about to be written, its school known, in the form of that school's
// country: every field a family or a colleague is called at (`tableur::champ_du_telephone`), a
// parent's, a pupil's guardian's, a teacher's and a staff member's.
void ranger(Services& s, const Ressource& r, Json& ligne);

// The schools a family is of: its own, and every school one of its children is or was in (his
// row's, and that of each of his enrolments, whatever its year or state: a child gone to another
// school of the group keeps his family there too). Its own first, the others in order.
std::vector<std::string> ecoles_de_la_famille(Services& s, const Json& parent);

// The family row about to be written keeps under `ecoles` the schools it is of
// (`ecoles_de_la_famille`) when they are more than its own; a family of its own school only
// carries no such key. True when the row changed. Every copy lists the family in each of them.
bool suivre_les_ecoles(Services& s, Json& parent);

// After an enrolment of the pupil `eleve` in `ecole` was written (or taken away): each family
// holding him follows, written again when its schools changed. A family of that school that
// names no other keeps as it is, unread further: a pupil's enrolment in his family's school
// changes nothing of it.
void suivre_l_enfant(Services& s, const std::string& eleve, const std::string& ecole);

}  // namespace instance::familles
