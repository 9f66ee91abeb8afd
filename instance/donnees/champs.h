// A row's field as the instance's writes read it, and a field's refusal of one sentence.
#pragma once

#include "socle/valeurs.h"

#include <string>

namespace instance {

// The field `nom` of a row, null when the row has none (or is no object).
inline const Json& cle(const Json& ligne, const char* nom) { return valeurs::champ(ligne, nom); }

// The refusal of a field: its one sentence, as the API lists it.
inline Json liste(const std::string& phrase) { return Json::array({phrase}); }

}  // namespace instance
