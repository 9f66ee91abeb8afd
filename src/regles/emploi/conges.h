// Holidays as the mirror holds them: which close a class (its own, its cycle's through its
// level, the whole school's) and which, if any, closes a given day.
#pragma once

#include "socle/json.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace conges {

// The ISO date in the first ten characters of a value; none otherwise.
std::optional<QDate> _jour(const Json& valeur);
// Identifiers as a set of texts: "3, 7", a list of values or of objects with `id`.
QSet<QString> _identifiants(const Json& valeur);
// Naming neither a cycle nor a class.
bool toute_l_ecole(const Json& conge);
// The holidays that close a class (null: the whole school's only), in their order.
std::vector<Json> concernant(const std::vector<Json>& conges, const Json& classe = Json(),
                             const std::vector<Json>& niveaux = {});
// The name of the first holiday covering the day ("Congé" when it has none); empty when none does.
QString conge_du(const std::vector<Json>& conges, const QDate& jour);

}  // namespace conges
