// Holidays as the mirror holds them: which close a class (its own, its cycle's through its
// level, the whole school's) and which, if any, closes a given day. `fermeture` is the one rule
// of a closed day: the home screens, the roll call, the lesson added and the demo instance ask it.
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
// Whether a holiday is one of that school's: it names no school, or that one (an empty `ecole`
// takes every holiday).
bool de_l_ecole(const Json& conge, const QString& ecole);
// The holiday that closes `jour` for a class (a row with `id`, `niveau` and `ecole`): its school's
// whole-school holiday, its cycle's through its level, or its own; the first so in the order
// given. Without a class, the first whole-school holiday of `ecole` over the day. None when the
// day is open.
std::optional<Json> fermeture(const std::vector<Json>& conges, const QDate& jour, const Json& classe = Json(),
                              const std::vector<Json>& niveaux = {}, const QString& ecole = {});
// Why a day is closed: « Congés de fin d'année, du 21/12/2026 au 05/01/2027 », « Fête de
// l'école, le 12/03/2027 »; the name alone when the days do not read.
QString raison(const Json& conge);

}  // namespace conges
