#pragma once
// The time zone of a school, from its place, read in the system's time-zone data through Qt:
// the zone the school names (its `fuseau`, « Africa/Lubumbashi »), else its town's in a country
// of several zones (the RD Congo's western provinces on Kinshasa's hour, the others on
// Lubumbashi's), else its country's (its `pays`, as the school form names it, the same countries
// the telephone numbers are read by): « Africa/Niamey » for Niger, « Africa/Bamako » for Mali.
// `fuseau_de_l_ecole` is the one rule: the instance's days, its feed, the account's agenda and
// the workstation's reader of the school's day all ask it.

#include <QString>

#include <cstdint>
#include <string>

namespace tableur {

// The zone's name (« Africa/Niamey »); Mali's zone, the default country's, for a country the
// system's data do not know. A country of several zones gives the zone of its capital.
QString fuseau_du_pays(const QString& pays);

// The zone of the town `ville` of `pays`, for a country of several zones whose towns the system
// knows (the RD Congo's); "" for a town not in its table or a country of one zone. Town names
// are matched whatever their case, accents, hyphens and spaces (« mbuji mayi », « KISANGANI »).
QString fuseau_de_la_ville(const QString& pays, const QString& ville);

// Whether `fuseau` is a zone id the system's time-zone data know (« Africa/Lubumbashi »).
bool fuseau_connu(const QString& fuseau);

// The sentence refusing a school's `fuseau` that is not a known zone id; empty when it is one
// or empty.
QString fuseau_non_valable(const QString& fuseau);

// The zone of a school: the zone it names when known, else its town's, else its country's.
QString fuseau_de_l_ecole(const QString& pays, const QString& ville, const QString& fuseau = {});

// The day (« YYYY-MM-DD ») of the instant `us` (microseconds since 1970, UTC) in the zone
// `fuseau`; the UTC day when the zone is not known.
std::string jour_dans_le_fuseau(const QString& fuseau, std::int64_t us);

}  // namespace tableur
