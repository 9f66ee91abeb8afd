// Mirror rows written as JSON text in the tests.
#pragma once

#include "socle/json.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace soutien {

inline Json ligne(const char* texte) { return Json::parse(texte); }

// The elements of a JSON array, as the mirror lists rows.
inline std::vector<Json> lignes(const char* texte) {
    std::vector<Json> v;
    for (const Json& j : Json::parse(texte)) v.push_back(j);
    return v;
}

// The labels and the values of (label, value) pairs, apart.
inline QStringList libelles(const std::vector<std::pair<QString, double>>& paires) {
    QStringList l;
    for (const auto& [libelle, valeur] : paires) l << libelle;
    return l;
}

inline std::vector<double> valeurs(const std::vector<std::pair<QString, double>>& paires) {
    std::vector<double> v;
    for (const auto& [libelle, valeur] : paires) v.push_back(valeur);
    return v;
}

}  // namespace soutien
