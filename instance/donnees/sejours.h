// A pupil's time in the school on the instance: one state says whether he is in it (`is_active`,
// which « Désactiver » and « Réactiver » send; `etat` is its word, kept with it whichever of the
// two a client writes), each departure and return kept on his row (`sorties`) and copied on his
// enrolments, so that every list, count, stop, due and refusal asks the core's stay rule
// (`regles/sejour`) of the same rows.
#pragma once

#include "donnees/services.h"
#include "regles/sejour.h"
#include "socle/json.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace instance::sejours {

// Before a pupil row is written: its state made one (`is_active` and `etat` agree), a departure
// (`date_depart` from the body, else today; a later day is refused) or a return (today) added to
// its `sorties`. `avant` none: a creation; `cles` the keys a change sets.
void etat_de_l_eleve(Services& s, const Json* avant, Json& ligne, const Json* cles);

// After a pupil row is written: his departures copied on each of his enrolments, and a row out
// of the school counted out of his class.
void suivre_l_eleve(Services& s, const Json& eleve);

// After an enrolment is written: a cancelled enrolment takes its pupil out of the class his row
// names (`sans_inscription`), a validated one again puts him back (one he left for another school
// of the group, neither); the enrolment carries his departures; the one he entered from it says
// whether it stands (`transfert_depuis` `annulee`: the month of the move is then its own) and
// the first day of its stay. A cancelled enrolment he had entered from a standing one of another
// school of the group undoes the move: the stay he left goes on (his row back in its class when
// he is still on the cancelled one, the one he went to next entered from it), so that each day
// he is in one class of the group. His row when it moved back.
std::optional<Json> suivre_l_inscription(Services& s, Json& inscription);

// After an enrolment of a year other than his row's (a year to come, or one still running beside
// it) is written: his row's `par_annee` holds his class of that year, the entry naming the year
// (`annee_scolaire`), while an enrolment of his holds his place there in the school his row is
// in, and no longer once none does (a closed year keeps its entry), so that he is in the lists of
// each year he is enrolled in.
void tenir_ses_annees(Services& s, const Json& inscription);
// A validated enrolment of a year while its pupil's row stands in a class of a closed year of the
// same school: his row follows it (its class and its year), so that he is in that year's lists
// and counts. Nothing when his row stands in a year still open or in another school.
void suivre_dans_l_annee(Services& s, const Json& inscription);
// Once the year `annee` is closed: each pupil whose row stands in one of its classes and who holds
// a validated enrolment of a year of that school still open follows it (the open one first, else
// the latest begun).
void suivre_apres_la_cloture(Services& s, const std::string& annee);

// The last day ("YYYY-MM-DD") of the school year `annee` once it is closed; empty while it is
// open (or unknown). What a closed year's classes held is read on that day.
std::string fin_d_une_annee_close(Services& s, const std::string& annee);

// An enrolment moved to another class today (either road): from this month its pupil owes the new
// class's monthly fee; the change, its day and both fees, kept on the enrolment (`paliers`).
void changer_de_classe(Services& s, Json& inscription, const std::string& ancienne);

// The enrolment that holds the pupil of that row in his school now: the one of his row's class,
// else his latest one begun by today; a cancelled one holds nothing.
std::optional<Json> inscription_en_cours(Services& s, const Json& eleve);

// The stay an enrolment row tells.
sejour::Sejour de(const Json& inscription);
// Whether the pupil of that enrolment is in the school on `jour` ("YYYY-MM-DD"); `avant_son_entree`
// true: a day before his enrolment counts (a grade grid of an evaluation held before he came).
bool present(const Json& inscription, const std::string& jour, bool avant_son_entree = false);

// The pupils the class held on `jour` ("YYYY-MM-DD", empty: today), moved to another class since
// or not, by name: (pupil row, enrolment id) of each enrolment not cancelled whose pupil was in
// the school that day and whose class that day was this one. `avant_son_entree` true (a term's
// last day): one enrolled in the school after that day counts in the class he entered, unless he
// came from another school of the group (he was there that day).
// The enrolments that held their pupil in the class on some day of its year: those that name it,
// and those of its year moved out of it since (its class changed, with the day).
std::vector<Json> inscriptions_passees_par(Services& s, const std::string& classe);
// Those enrolments not cancelled, each as a teacher may read it: {"inscription": the keys the
// stay rule reads (never its fees), "eleve": its pupil's id and name}.
Json sejours_de_la_classe(Services& s, const std::string& classe);

std::vector<std::pair<Json, std::string>>
eleves_de_la_classe_le(Services& s, const std::string& classe, const std::string& jour, bool avant_son_entree = false);

// A write about the pupil on `jour` (a mark, a roll call) refused when he had left the school by
// then (409): « Awa Diallo a quitté l'établissement le 14/01/2027 : <suite> ».
void refuser_apres_depart(Services& s, const std::string& eleve, const std::string& jour, const std::string& suite);

// A new payment of an enrolment refused when it did not take place (cancelled) or for a month
// outside its pupil's stay (after his departure, before his arrival), with a sentence naming it.
void juger_le_versement(Services& s, const Json& versement);

// Whether a mark of the pupil on `evaluation` (its class, its day `date`) is one the school holds,
// by the core's rule (`sejour::note_tenue`): he was in its class that day. A departure dated back
// before the evaluation, or a move to another class or school recorded later and dated before it,
// keeps the mark off every average and card (the grid shows it as out of his stay); a day that
// does not read hides nothing.
bool note_tenue(Services& s, const std::string& eleve, const Json& evaluation);
// The same rule over many marks, each pupil's row and enrolments read once.
class NotesTenues {
public:
    explicit NotesTenues(Services& s) : s_(s) {}
    bool operator()(const std::string& eleve, const Json& evaluation);

private:
    struct Sien {
        std::optional<Json> ligne;
        std::vector<Json> inscriptions;
    };
    Services& s_;
    std::map<std::string, Sien> siens_;
};

// The pupils each class holds on `jour` ("YYYY-MM-DD") by the stay rule, each pupil once (gone to
// another school of the group, out, or moved to another class by then: not his former class's):
// class -> head count. The keys of the stay of each enrolment are read, never the rows whole.
std::map<std::string, long long> effectifs_le(Services& s, const std::string& jour);

// The day a term's cards are stopped on: its last day, or today while it runs.
std::string jour_du_terme(Services& s, const Json& periode);

}  // namespace instance::sejours
