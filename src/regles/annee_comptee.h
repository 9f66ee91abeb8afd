// Which of a school's years its head count reads. A school counts the pupils of its active years;
// between the closure of a year and the day its next year is made active it has none, and its
// figures are those of the year just closed, as it stood on its last day, rather than nothing.
// The server's count of each school, the workstation's copy and the sentence that says so ask
// this module.
#pragma once

#include "socle/json.h"

#include <QString>

#include <vector>

namespace annee_comptee {

// Among the rows of `annees-scolaires` of one school, the ones whose pupils its head count reads:
// its active years; with none, its latest closed year (the latest end date, then the latest
// start); none when it has neither.
std::vector<Json> annees_comptees(const std::vector<Json>& annees_de_l_ecole);

// What the school's screens say while it has a year still open that is not active yet and its
// figures are those of its last closed year: « Année 2027-2028 pas encore active : effectif de
// l'école compté sur 2026-2027 (archive). »; "" otherwise.
QString pas_encore_active(const std::vector<Json>& annees_de_l_ecole);

}  // namespace annee_comptee
