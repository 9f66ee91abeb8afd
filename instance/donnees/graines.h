// The school a new base is filled with: a believable French-speaking school group of two
// schools, two school years (the last one closed), its cycles, levels, classes, subjects,
// teachers, pupils with their class of each year, families, enrolments, fees and payments,
// timetable slots, absences and marks. `--eleves N` makes a large school of the same shape.
#pragma once

#include "donnees/services.h"
#include "serveur/options.h"
#include "socle/json.h"

#include <string>
#include <vector>

namespace instance::graines {

// Seeds the base (inside the caller's transaction) and returns the profile of the
// demonstration account (what /moi/ tells of it, and the schools of its perimeter).
Json semer(Services& services, const Options& options);

// Brings a base seeded by an earlier build to this one's words, inside the caller's transaction:
// a school year being prepared is `a_venir`, the server's word (an earlier seed wrote
// `en_preparation`). Each row changed is stamped anew, so that a workstation's mirror pulls it.
void mettre_a_jour(Services& services);

// The number of pupils of the demo school when `--eleves` is not given.
inline constexpr int ELEVES_DEMO = 240;
// One pupil in this many has a photo (by registration number: the 1st, the 9th, the 17th...).
inline constexpr int UN_ELEVE_SUR = 8;

// The role accounts seeded beside the demonstration account; their identifiers and their
// password are build settings, like the demonstration account's.
inline const std::string COMPTABLE = MIREVO_COMPTABLE_IDENTIFIANT;        // accounting, both schools
inline const std::string VIE_SCOLAIRE = MIREVO_VIE_SCOLAIRE_IDENTIFIANT;  // school life, the first school
inline const std::string ACCUEIL = MIREVO_ACCUEIL_IDENTIFIANT;            // front desk: families only
inline const std::string SALARIE = MIREVO_DEMO_SALARIE_IDENTIFIANT;       // a salaried teacher, the first school
inline const std::string DIRECTION = MIREVO_DIRECTION_IDENTIFIANT;        // head of school, no accounting right
inline const std::string MOT_DE_PASSE_ROLES = MIREVO_ROLES_MOT_DE_PASSE;

struct CompteDeRole {
    std::string identifiant;
    std::string mot_de_passe;
    Json profil;  // what /moi/ tells of it
};

// The role accounts, their profiles computed from the schools of the base.
std::vector<CompteDeRole> comptes_de_role(Services& services);

// Puts the demonstration account (`profil_demo`) and the role accounts in place, and forgets
// every other account (a role account named like the demonstration account gives way to it).
// `profil_enseignant`: the demonstration teacher's profile, when the base has one.
void poser_les_comptes(Services& services, const Options& options, const Json& profil_demo,
                       const Json* profil_enseignant = nullptr);

// The account a test asks for at /pilotage/comptes/: {"identifiant", "mot_de_passe", "droits"
// (a list of right codes; absent or null: none declared), "ecoles" (school identifiers; absent:
// every school), "acces_total", "enseignant" (a teacher row identifier: the account sees that
// teacher's views; absent: none)}. Returns its profile; throws Refus on a body at fault.
Json compte_de_pilotage(Services& services, const Json& corps);

}  // namespace instance::graines
