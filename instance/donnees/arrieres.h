// What a family still owes, or was paid beyond what it owed, on a school year since closed: the
// closure changes nothing of it. Each validated enrolment of a closed year keeps its debt (its
// dues over the pupil's stay less its settled payments) or its credit, read from the open year's
// records (the pupil's, the family's, « Impayés ») as arrears of that year, named.
#pragma once

#include "donnees/services.h"
#include "socle/json.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace instance::arrieres {

struct Arriere {
    Json inscription;  // the closed year's enrolment
    Json annee;        // its year
    long long du = 0, paye = 0;
    long long reste() const { return std::max(0LL, du - paye); }
    long long credit() const { return std::max(0LL, paye - du); }
};

// The pupil's validated enrolments of closed years still owing or in credit, oldest year first.
std::vector<Arriere> de_l_eleve(Services& s, const std::string& eleve);

// The payment a credit gives back whole: of the enrolment's settled payments no larger than its
// credit, the latest paid (of one day, the last read); none when the credit covers none of them.
std::optional<Json> versement_a_rendre(Services& s, const Arriere& a);

// The closed years of the schools, oldest first.
std::vector<Json> annees_closes(Services& s, const std::vector<std::string>& ecoles);

// "Arriérés 2025-2026" or "Avoir (trop-perçu) 2025-2026": the figure's label naming the year.
std::string libelle_des_arrieres(const Json& annee);
std::string libelle_de_l_avoir(const Json& annee);

}  // namespace instance::arrieres
