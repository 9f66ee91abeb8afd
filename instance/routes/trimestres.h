// The terms of a year as the teacher's screens read them: in rank order, the one being marked
// (only in the open year) and those locked, and each term as the teacher's views write it.
#pragma once

#include "donnees/services.h"
#include "socle/json.h"

#include <string>
#include <vector>

namespace instance::trimestres_de_l_annee {

struct Trimestres {
    Json annee = Json::object();
    std::vector<Json> periodes;  // by rank
    std::string active;          // the term being marked: only in the open year
    bool close = false;          // the year is closed
};

// The terms of `annee` on the day `jour` (ISO). The open year's term being marked: the one the
// direction made active, unless the days have reached the start of a later one (the marking
// moves on with them); none made active, the term whose start is the last one reached (its first
// before it starts).
Trimestres trimestres(Services& s, const std::string& annee, const std::string& jour);

// The term of that identifier, none when the year has no such term.
const Json* periode_de(const Trimestres& t, const std::string& id);

// Locked: by its row, by a closed year, or because a later term of the open year is active.
bool verrouillee(const Trimestres& t, const Json& p);

// The term of `annee` another school's term (`periode`, of its own year) falls to: the last one of
// `annee` begun by that term's last day (a day between two terms belongs to the one before). A
// term of `annee` is itself; none (empty) when its last day comes before `annee`'s first term.
std::string terme_correspondant(Services& s, const std::string& annee, const std::string& periode);

// A term as the teacher's views write it: `id`, `nom`, `ordre`, `type_periode`, its dates,
// `est_active` (the term being marked) and `verrouillee`.
Json periode_json(const Trimestres& t, const Json& p);

}  // namespace instance::trimestres_de_l_annee
