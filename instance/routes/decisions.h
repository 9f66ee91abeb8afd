// The decisions of the catalogue served by the instance: every action address the workstation's
// catalogue declares (a lesson validated or rejected, a period locked, a year closed, a payment
// cancelled, homework marks poured into the report, the month's payslips generated...), each with
// the rule it names. A decision is refused without the action's rights (403), refused when the
// row's state forbids it (409), and otherwise answers the row, or the rows it made under the key
// the catalogue names, with the counts worth telling. A decision whose outcome the row already
// holds (a replay of the same gesture) answers the row as it stands.
//
// The seed of the rows these decisions work on (lessons with their check-ins, homework and their
// handed-in work, payslips, sales, journal entries, mobile-money transactions, report cards) is
// here too, written after the school's own seed.
#pragma once

#include "donnees/services.h"
#include "serveur/routeur.h"

namespace instance {

namespace routes {
// GET /ressources/fiches-paie/apercu/?mois=&annee=[&ecole=]: what the month's payroll will cost,
// one line per person its generation pays, the totals and the count still to generate; 403
// without "compta_resultats". Registered before the generic row addresses.
void apercu_de_paie(Routeur& routeur, Services& services);
// Every action address of the catalogue outside the generic row change.
void decisions(Routeur& routeur, Services& services);
}  // namespace routes

namespace graines {
// The rows the decisions work on, after the school's seed (inside the caller's transaction).
void semer_les_decisions(Services& services);
// The report cards of the first two terms of every class of each school's open year, from the
// marks: after every mark of the seed is written.
void semer_les_bulletins(Services& services);
// A base written by an earlier build: one report card per pupil and term (the latest, as it was
// written). No card is computed again at a start.
void ranger_les_bulletins(Services& services);
}  // namespace graines

}  // namespace instance
