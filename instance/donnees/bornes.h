// The settings a school's rows hold that only make sense within bounds: a marking scale, a
// default scale, an assignment's scale and weight above nothing; a fee never below nothing; the
// weights of a formula by blocks none below nothing and above nothing together; a school year
// (and the first year a new school opens with) and a period ending after they start; a capacity
// never below nothing; a payment above nothing; a discount between nothing and the schooling. Each refusal is written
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
inline const char* const FIN_DE_PERIODE = "La fin de la période doit suivre son début.";
inline const char* const CAPACITE_POSITIVE = "Une capacité de 0 ou plus est attendue.";
inline const char* const VERSEMENT_POSITIF = "Un versement de plus de 0 est attendu.";
inline const char* const REMISE_POSITIVE = "Une remise de 0 ou plus est attendue.";
inline const char* const REMISE_AU_PLUS_LA_SCOLARITE = "La remise ne peut pas dépasser le montant de la scolarité.";

}  // namespace instance::bornes
