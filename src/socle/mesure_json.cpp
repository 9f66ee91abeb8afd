/*
 * Scans the text byte by byte, without decoding or validating it.
 */
#include "socle/mesure_json.h"

#include <algorithm>

namespace json {

Mesure mesurer(std::string_view t, int profondeur_max) {
    Mesure m;
    int profondeur = 0;
    bool chaine = false, echappe = false;
    // Counts the root; each opening and each comma then adds one. `[1,2]` gives 1 + 1 + 1 = 3,
    // exactly, while `[]` gives 2 for a single value.
    m.valeurs = t.empty() ? 0 : 1;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (chaine) {
            if (echappe)
                echappe = false;
            else if (c == '\\')
                echappe = true;
            else if (c == '"')
                chaine = false;
        } else if (c == '"') {
            // Brackets and commas inside a string must not count.
            chaine = true;
        } else if (c == '[' || c == '{') {
            ++m.valeurs;
            m.profondeur = std::max(m.profondeur, ++profondeur);
            if (profondeur_max > 0 && profondeur > profondeur_max && m.trop_profond == std::string::npos)
                m.trop_profond = i;
        } else if (c == ']' || c == '}') {
            --profondeur;
        } else if (c == ',') {
            ++m.valeurs;
        }
    }
    return m;
}

}  // namespace json
