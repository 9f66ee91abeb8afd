// A closed school year is a wall. One table says, for every resource, how one of its rows finds
// its school year: its own `annee_scolaire`, the year of a row it names (a class, an enrolment, a
// term, an evaluation, an absence, a budget…), or the year of its school whose dates hold one of
// its dates (a journal entry, a voucher) or the month it is of (a payslip). A row whose year is
// closed takes no write: created, changed, deleted or acted on, each is refused with a sentence
// naming the year and the gesture.
//
// A second table says, for every write road of the instance (method and address), where that
// road meets the wall: the generic rows' writes at the bottom of `Ecritures`, the row actions of
// the catalogue in their one wrapper, a few roads with their own check of the year (the grade
// grid, the roll call), and the roads that write no row of a year (a session, a device).
#pragma once

#include "donnees/affichage.h"
#include "donnees/schema.h"
#include "socle/json.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace instance {

struct Services;

namespace cloture {

struct Chemin {
    bool hors_annee = false;         // its rows belong to no year (a school, a subject, an account)
    bool propre = false;             // its own `annee_scolaire`
    std::vector<std::string> par;    // fields naming rows whose year is its year
    std::vector<std::string> dates;  // its dates: the year of its school whose dates hold one
    bool mois = false;               // its `mois` and `annee`: the year holding that month's first day
    // When not empty, a change is judged only when it touches one of these keys (a pupil's row
    // is of his class's year only for his class and his departure); a creation is always judged.
    std::set<std::string, std::less<>> cles;
};

// Every resource of the instance's schema, with its road to its year.
const std::map<std::string, Chemin, std::less<>>& chemins();

// Where a write road meets the wall.
enum class Garde {
    ligne,      // the generic row writes: `Ecritures` judges the row before and after
    action,     // a row action or a list action of the catalogue: judged before it runs
    propre,     // the road checks the year itself, with its own sentence
    sans_annee  // the road writes no row of a school year
};
// Every write road ("POST /ressources/{nom}/" …) but the catalogue's actions, which are all
// `Garde::action`.
const std::map<std::string, Garde, std::less<>>& routes();

// A gesture on a row: "Nouveau", "Modifier", "Supprimer", or an action's label.
struct Geste {
    std::string libelle;
    const Json* corps = nullptr;  // the write's body, when it has one
    bool creation = false;
};

// The closed year (its row) that `ligne` of `r` is of, if any.
std::optional<Json> annee_close(Services& s, const Ressource& r, const Json& ligne, const Resolveur& resoudre);

// Throws Refus 409 when `ligne` of `r` is of a closed year, with the sentence naming the year and
// `geste`. A school year's own row is judged by `refuser_l_annee`.
void refuser(Services& s, const Ressource& r, const Json& ligne, const Resolveur& resoudre, const Geste& geste);

// A batch or a list action judged row by row: `juger(i)` throws the refusal of the `i`-th row
// (of `noms.size()`), if any. The batch is refused whole when one row is, with the first
// refusal's status and sentence followed by the names of every row refused; nothing is written
// before this returns.
void juger_le_lot(const std::vector<std::string>& noms, const std::function<void(std::size_t)>& juger);

// The one row action a closed year's record takes: the cancellation (`action`, the action's
// address) of a payment of its debt received since its closure, whose entry stands in an open
// exercise; it is booked there too, today, and changes nothing the year recorded but what is
// still owed on it.
bool annulation_d_une_dette(Services& s, const Ressource& r, const Json& ligne, std::string_view action);

// A school year's own row: once closed, it is frozen whole (its name, its dates, its state, its
// school, any key a body sends) and it is not deleted (« Clôturer l'année » is its last write, and a repeat of it
// changes nothing); a year of a school never overlaps another year of the same school. `avant` is null on creation.
void refuser_l_annee(Services& s, const Json* avant, const Json& apres, const Json& corps, bool suppression);

}  // namespace cloture

}  // namespace instance
