// What the instance sets or changes by itself when a row is created, resource by resource: the
// receipt number of a payment and the amount paid on its enrolment, a pupil's registration
// number, the number and code of an issued document, the first school year of a new school.
#pragma once

#include "donnees/affichage.h"
#include "donnees/schema.h"
#include "donnees/services.h"
#include "serveur/acces.h"
#include "socle/json.h"

#include <optional>
#include <string>
#include <vector>

namespace instance::metier {

// A new class sent without a scale (`note_sur` absent, empty or zero) or without a formula takes
// those of its level's cycle (`bareme_defaut`, `formule_defaut`). Before the row is checked.
void defauts_de_la_classe(Services& s, const Ressource& r, Json& ligne);

// A new enrolment bills what its class costs, on every road that makes one, unless its body gives
// it: the registration fee (`frais_inscription`), the yearly schooling (`montant_scolarite`, the
// monthly fee over the months the class's year bills) and no discount (`remise`). Each left null
// is filled; a class unknown fills nothing.
void tarifer_l_inscription(Services& s, Json& inscription, const Resolveur& resoudre);

// Before the new row is stored, inside the write's transaction. Throws Refus.
void avant_creation(Services& s, const Compte& compte, const Ressource& r, Json& ligne, const Resolveur& resoudre);

// After it is stored, in the same transaction: the other rows the creation changes.
void apres_creation(Services& s, const Ressource& r, const Json& ligne, const Resolveur& resoudre);

// After a pupil's row is changed, in the same transaction: when his guardian's name or telephone
// changed, the family that guardian names follows (the same guardian's family takes his new
// number; another guardian's family, found or opened, takes the child); the guardian's quarter
// the row gives is his family's.
void tuteur_change(Services& s, const Json& avant, const Json& apres, const Resolveur& resoudre);

// After a family account's row is changed, in the same transaction: a new number reaches the rows
// of its children that named its guardian at the former one.
void famille_changee(Services& s, const Json& avant, const Json& apres);

// The pupils a school holds today by their stay (`sejour::present`): its validated enrolments of
// its open years whose pupil is in it today (a year ended: on its last day). The one count of a
// school, read by `/ecoles/` and written on the school's row (`nb_eleves`).
long long eleves_presents(Services& s, const std::string& ecole);
// That count written on the school's row when it changed.
void compter_les_eleves(Services& s, const std::string& ecole);
// The same for every school not yet counted on its today, before their rows are read: the days go
// by between writes (a pupil enrolled for a later day, a year that ends), and the row read says
// today's count. A school counted today is not counted again.
void compter_les_eleves_du_jour(Services& s);
void compter_les_eleves_du_jour(Services& s, const std::string& ecole);
// The same after one enrolment's change (`avant` null: created; `apres` null: deleted), for the
// school or schools it touches: a departure, a return, a cancellation or a change of school
// written on it counts the pupil out of or into them from that write.
void inscription_changee(Services& s, const Json* avant, const Json* apres);

// A class's head count (`effectif`) written again from the count kept with the writes of its
// pupils' rows, not by reading them; a class of a closed year, from the stay rule on the year's
// last day (what the transition or a carry-over moved since changes nothing of it).
void recompter_la_classe(Services& s, const std::string& classe);

// The holidays and the cycles read once, for the days or classes a loop asks about in turn.
class Fermetures {
public:
    explicit Fermetures(Services& s);
    // The holiday that closes a day ("YYYY-MM-DD") for a class row, by the workstation's own rule
    // (`conges::fermeture`): its school's, its cycle's or its own; none when the class has lessons.
    std::optional<Json> conge(const Json& classe, const std::string& jour) const;

private:
    std::vector<Json> conges_, niveaux_;
};

// The same for one day and class.
std::optional<Json> conge_du_jour(Services& s, const Json& classe, const std::string& jour);

// Books a payment in the journal, as the seed books the families' payments: the treasury of its
// mode debited (cash 571 in « CA », mobile money 552 in « MM », bank 521 in « BQ »), the tuition
// (7061) or enrolment fees (7062) credited. `annulation` books the reverse entry of a cancelled
// or paid back payment, dated the day it was. Nothing when the accounts are not in the plan.
void passer_au_journal(Services& s, const Json& versement, bool annulation, const Resolveur& resoudre);

// A payment whose status changed: settled no more (cancelled or paid back), its reverse entry is
// booked and its enrolment's paid amount goes down; settled again, the other way round.
void versement_change(Services& s, const Json& avant, const Json& apres, const Resolveur& resoudre);

}  // namespace instance::metier
