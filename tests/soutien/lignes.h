// Mirror rows written as JSON text in the tests.
#pragma once

#include "json.h"

#include <vector>

namespace soutien {

inline Json ligne(const char* texte) { return Json::parse(texte); }

// The elements of a JSON array, as the mirror lists rows.
inline std::vector<Json> lignes(const char* texte) {
    std::vector<Json> v;
    for (const Json& j : Json::parse(texte)) v.push_back(j);
    return v;
}

}  // namespace soutien
