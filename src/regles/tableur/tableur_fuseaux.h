#pragma once
// The time zone of a school, from its country (its `pays`, as the school form names it, the same
// countries the telephone numbers are read by), read in the system's time-zone data through Qt:
// « Africa/Niamey » for Niger, « Africa/Bamako » for Mali. The feed, the timetable's export and the
// school's day read their hours in it.

#include <QString>

#include <cstdint>
#include <string>

namespace tableur {

// The zone's name (« Africa/Niamey »); Mali's zone, the default country's, for a country the
// system's data do not know.
QString fuseau_du_pays(const QString& pays);

// The day (« YYYY-MM-DD ») of the instant `us` (microseconds since 1970, UTC) in the zone
// `fuseau`; the UTC day when the zone is not known.
std::string jour_dans_le_fuseau(const QString& fuseau, std::int64_t us);

}  // namespace tableur
