// The settings a school's rows hold that only make sense within bounds: a marking scale, a
// default scale, an assignment's scale and weight above nothing; a fee never below nothing; the
// weights of a formula by blocks none below nothing and above nothing together; a school year
// (and the first year a new school opens with) ending after it starts. Each refusal is written
// at its field, in the words the other field refusals use.
#pragma once

#include "donnees/schema.h"
#include "socle/json.h"

namespace instance::bornes {

// Judges `ligne` (the row about to be written, its body merged in and its fields already
// normalised) of the resource `r`; `cles` the keys the body changed (none: a creation, every
// field judged). Complaints go to `champs`, one list of sentences per key, a key that already
// has one left as it is.
void juger(const Ressource& r, const Json& ligne, const Json* cles, Json& champs);

inline const char* const PLUS_GRAND_QUE_ZERO = "Un nombre plus grand que 0 est attendu.";
inline const char* const MONTANT_POSITIF = "Un montant de 0 ou plus est attendu.";
inline const char* const POIDS_POSITIF = "Un poids de 0 ou plus est attendu.";
inline const char* const POIDS_NULS = "Le contrôle continu et l'épreuve ne peuvent pas peser 0 ensemble.";
inline const char* const FIN_D_ANNEE = "La fin de l'année doit suivre son début.";

}  // namespace instance::bornes
