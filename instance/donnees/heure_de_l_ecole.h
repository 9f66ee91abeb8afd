// A school's own time: its zone, from its country (« Africa/Niamey » for a school of Niger), and
// the day it is there now. Every date the instance reads as the school's day, and every hour its
// feed writes, is read in that zone.
#pragma once

#include "donnees/services.h"

#include <string>

namespace instance::heure {

// The zone of the school `ecole` (Mali's when the school or its country is not known).
std::string fuseau(Services& s, const std::string& ecole);

// The school's day now, « YYYY-MM-DD », in its zone.
std::string aujourdhui(Services& s, const std::string& ecole);

}  // namespace instance::heure
