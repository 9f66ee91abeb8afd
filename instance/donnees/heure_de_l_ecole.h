// A school's own time: its zone, from its place (`tableur::fuseau_de_l_ecole`: the zone it names,
// its town's, its country's: « Africa/Niamey » for a school of Niger), and
// the day it is there now. Every date the instance reads as the school's day, and every hour its
// feed writes, is read in that zone: `aujourdhui` is the one reader of the school's day.
#pragma once

#include "donnees/services.h"

#include <string>

namespace instance::heure {

// The zone of the school `ecole` (Mali's when the school or its place is not known).
std::string fuseau(Services& s, const std::string& ecole);

// The school's day now, « YYYY-MM-DD », in its zone.
std::string aujourdhui(Services& s, const std::string& ecole);
// The same from the rows and the clock alone (for the books, which hold no services).
std::string aujourdhui(Lignes& lignes, const Temps& temps, const std::string& ecole);

// The school of a row of `ressource`: its own `ecole`, else that of the first row it names
// (its class, year, enrolment, pupil…) that has one, two steps away at most; "" when none does.
std::string ecole_de_la_ligne(Services& s, const std::string& ressource, const Json& ligne);

// The day now at the school of a row of `ressource`.
std::string aujourdhui_de_la_ligne(Services& s, const std::string& ressource, const Json& ligne);

}  // namespace instance::heure
