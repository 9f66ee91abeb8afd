// The treasury of one period, month by month, for the ledger's chart of a school year.
#pragma once

#include "regles/series/series.h"

namespace series {

// The treasury of a period month by month, from the month of `debut` to the month of `fin` (a
// school year from its first month to its last); the twelve months ending with `fin` when the
// period holds more months than a chart shows.
Donnees livre_tresorerie_de_la_periode(const Lignes& ecritures, QDate debut, QDate fin);

}  // namespace series
