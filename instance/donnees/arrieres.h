// What a family still owes, or was paid beyond what it owed, on a school year since closed: the
// closure changes nothing of it. Each validated enrolment of a closed year keeps its debt (its
// dues over the pupil's stay less its settled payments) or its credit, read from the open year's
// records (the pupil's, the family's, « Impayés ») as arrears of that year, named.
#pragma once

#include "donnees/services.h"
#include "socle/json.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace instance::arrieres {

struct Arriere {
    Json inscription;  // the closed year's enrolment
    Json annee;        // its year
    long long du = 0, paye = 0;
    long long reste() const { return std::max(0LL, du - paye); }
    long long credit() const { return std::max(0LL, paye - du); }
};

// An enrolment's figures in its year `annee`: its dues over the pupil's stay and its settled
// payments, from which its debt and its credit.
Arriere de_l_inscription(Services& s, Json inscription, Json annee);

// The pupil's validated enrolments of closed years still owing or in credit, oldest year first.
std::vector<Arriere> de_l_eleve(Services& s, const std::string& eleve);

// The validated enrolments of the open year that the pupil left for another school of the group
// (`transfert_vers`) and that still hold a credit: what his family paid there beyond his stay,
// to be given back from there as a closed year's credit is, oldest first.
std::vector<Arriere> laisses_en_avoir(Services& s, const std::string& eleve);

// The payment a credit gives back whole: of the enrolment's settled payments no larger than its
// credit, the latest paid (of one day, the last read); none when the credit covers none of them.
std::optional<Json> versement_a_rendre(Services& s, const Arriere& a);

// One instalment of an enrolment: what is due, by when, and what the enrolment's settled
// payments cover of it once applied by the cash desk's rule.
struct Echeance {
    std::string type;  // "inscription", "mensualite"
    int mois = 0, annee = 0;
    std::string libelle, date_limite;
    long long du = 0, verse = 0;
};

// The settled payments of an enrolment by (type, month, year); the registration fee is one.
std::map<std::tuple<std::string, int, int>, long long> payes_de(Services& s, const std::string& inscription);

// The schedule of an enrolment in its school year: the registration fees (when they are some),
// then each billed month of the pupil's stay, every payment applied to it as the unpaid list
// applies them.
std::vector<Echeance> echeancier(Services& s, const Json& inscription, const Json& annee);

// The closed years of the schools, oldest first.
std::vector<Json> annees_closes(Services& s, const std::vector<std::string>& ecoles);

// "Arriérés 2025-2026" or "Avoir (trop-perçu) 2025-2026": the figure's label naming the year.
std::string libelle_des_arrieres(const Json& annee);
std::string libelle_de_l_avoir(const Json& annee);

}  // namespace instance::arrieres
