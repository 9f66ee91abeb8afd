// What a school's calendar holds that the other rows must agree with: the zone a school names
// (`fuseau`, a zone id the system's time-zone data know), and a year's periods taken in the order
// of their dates (a period of a lower `ordre` begins before one of a higher). Each refusal is
// written at its field, as the other field refusals are.
#pragma once

#include "donnees/schema.h"
#include "donnees/services.h"
#include "socle/json.h"

namespace instance::calendrier {

// Judges `ligne` (the row about to be written, its body merged in and its fields already
// normalised) of the resource `r`; `cles` the keys the body changed (none: a creation).
// Complaints go to `champs`, a key that already has one left as it is: a school's zone.
void juger(const Ressource& r, const Json& ligne, const Json* cles, Json& champs);

// A period whose order contradicts its dates against another period of its year, refused at
// `ordre` (thrown). Asked past the closed year's wall, beside the other checks of a period
// against its year (inside it, overlapping none).
void juger_les_periodes(Services& s, const Ressource& r, const Json& ligne, const Json* cles);

}  // namespace instance::calendrier
