// One pass over a JSON text before it is parsed: how deep it nests, how many values it holds at
// most, and where it first nests deeper than a limit. Strings are skipped and nothing allocated.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace json {

struct Mesure {
    int profondeur = 0;       // the deepest nesting of arrays and objects
    std::size_t valeurs = 0;  // values (an upper bound: separators and openings)
    // The byte offset of the first opening bracket nesting deeper than the limit asked; npos when
    // none does (or no limit was asked).
    std::size_t trop_profond = std::string::npos;
};

Mesure mesurer(std::string_view texte, int profondeur_max = 0);

}  // namespace json
