// The demonstration teacher and the teacher's views: the teacher of the first school that the
// second demonstration account signs in as (his weekly slots from Monday to Saturday, his classes
// of last year too), and the dated lesson changes of his week, written again relative to the
// instance's clock at each start and each move of the test clock.
#pragma once

#include "donnees/services.h"
#include "serveur/options.h"
#include "serveur/routeur.h"
#include "socle/json.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace instance::enseignant {

// Seeds the teacher's account and what makes his week (inside the caller's transaction, after the
// school is seeded); `profil_demo` is the first demonstration account's profile, whose first
// school is the teacher's. Returns the profile /moi/ tells of the teacher.
Json semer(Services& services, const Options& options, const Json& profil_demo);

// Writes the teacher's dated lesson changes again around today on the instance's clock: this
// week a cancelled lesson, a replacement and an added lesson, and a make-up lesson on Sunday.
// Nothing when the base holds no demonstration teacher.
void dater(Services& services);

// The demonstration teacher's marks and pay, seeded after `semer` (inside the same transaction):
// his evaluations of the active term (validated and draft, with marks, absences and comments),
// his lessons of this month and the last with their validation, and his closed payslips; the
// terms of closed years and those before the active term are locked. `profil` is what `semer`
// returned.
void semer_notes(Services& services, const Json& profil);

}  // namespace instance::enseignant

namespace instance::vues {

// Who reads a teacher view: his teacher row ("" for none), or the whole school (head, school
// office, total access). 403 for an account that is neither. The schools viewed: the `ecole`
// asked (403 outside the account's scope), else every school of the account.
struct Vue {
    std::string enseignant;
    bool direction = false;
    std::vector<std::string> ecoles;
};
Vue vue(Services& services, const Requete& requete);
// The class `classe` when the account may see it: 404 unknown, 403 outside the account's schools
// or, for a teacher, outside his classes.
Json classe_permise(Services& services, const Requete& requete, const std::string& classe);
// The pupils enrolled in the class, by name: (pupil row, enrolment id).
std::vector<std::pair<Json, std::string>> eleves_inscrits(Services& services, const std::string& classe,
                                                          const std::string& jour = {}, bool avant_son_entree = false);
// The classes of the open years of the account's schools that the account's teacher row teaches;
// nullopt for an account that is no teacher.
std::optional<std::set<std::string>> classes_enseignees(Services& services, const Requete& requete);
// Whether the pupil `eleve` is enrolled (not cancelled) in one of the classes the account teaches.
bool eleve_enseigne(Services& services, const Requete& requete, const std::string& eleve);
std::string nom_complet(const Json& eleve);
// The subjects of a class the reader of `v` marks, each once, by name: a teacher's assigned
// subjects, every subject of the level for the class's master (assigned without a subject, or the
// one teacher of a one-teacher cycle's class), what the class's teachers mark for the school.
std::vector<Json> matieres_notees_en_classe(Services& services, const Vue& v, const std::string& classe);
// A path segment or a query value percent-encoded.
std::string encoder(std::string_view texte);
// A whole query parameter from 1 to `max` (`defaut` when absent), 400 otherwise.
long long entier(const Requete& requete, const std::string& nom, long long defaut, long long max);

}  // namespace instance::vues
