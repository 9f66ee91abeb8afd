// A pupil's stay in his school year: from the day he enters (his enrolment's day), out from the
// day he leaves (a departure), back from the day he returns; a cancelled enrolment is a stay that
// did not take place. One rule answers who is in the school on a day and which months a pupil
// owes, at which fee (a change of class brings the new class's monthly fee from its month): the
// demo instance's lists, counts, card stops, refusals and dues ask it, and the workstation's
// readings of its local copy too.
//
// The stay is read from an enrolment row: `statut`, `date_inscription`, `sorties` (the pupil's
// departures, each {"depart", "retour"}, written by the instance on his enrolments when his state
// changes), `paliers` (each {"jour", "mensualite"}: the monthly fee from a change of class) and,
// for a change of school within the group, `transfert_vers` on the enrolment he leaves and
// `transfert_depuis` on the one he enters (each {"jour", ...}: the day of the move; the latter
// with `entree`, the first day of the stay he came from).
#pragma once

#include "socle/json.h"

#include <QDate>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace sejour {

struct Sortie {
    QDate depart;  // his first day out
    QDate retour;  // his first day back; null: not back
};

struct Palier {
    QDate jour;            // the day of the change of class
    long long mensualite;  // the new class's monthly fee, from that month on
};

struct Sejour {
    bool annule = false;  // a cancelled enrolment: no day, no month
    QDate entree;         // null: from the year's first day
    std::vector<Sortie> sorties;
    std::vector<Palier> paliers;
    // Moved to another school of the group: from this day he is in that school, no longer in this
    // one (null: not moved away).
    QDate quitte;
    // Come from another school of the group on his entry day: the month of the move is billed
    // once, by the school he left when he spent a day of it there (its due day had come while he
    // was in it, and his family had the month's fee asked there), else by this one (he entered
    // that school, or came back to it, on the very day he moved on: no day of the month there).
    // The enrolment he left cancelled since (`transfert_depuis` `annulee`), he was never there:
    // this one's.
    bool venu_du_groupe = false;
    // The first day of the stays he came from, one after the other in the group up to this one
    // (`transfert_depuis` `entree`, `dans_le_groupe_depuis` of the enrolment he left); null: not
    // known, begun before the month of the move. His departures are his own, read on every stay.
    QDate entree_d_avant;
};

// The stay of an enrolment row (keys above). An unreadable date is left out.
Sejour depuis(const Json& inscription);
// The first day of his time in the group that an enrolment row ends with: its own entry, or, come
// from another school of the group (the enrolment he left standing), the first day of the stay he
// came from (`transfert_depuis` `entree`; null: not known). The one he enters next from it
// carries that day as its `transfert_depuis` `entree`.
QDate dans_le_groupe_depuis(const Json& inscription);
// The departures of a pupil row (`sorties`), as they are copied on his enrolments.
std::vector<Sortie> sorties_de(const Json& lignes);
// The stay a pupil row tells, for readings that hold his row and not his enrolment (a local
// copy's class lists): his departures; out of the school (`is_active` false or `etat`
// « inactif ») without one on record, out since his `date_depart` (none: since always); the
// enrolment that put him in his class cancelled (`sans_inscription`): no day.
Sejour de_l_eleve(const Json& eleve);
// The class an enrolment held its pupil in on `jour`: its `classe`, or, before a change of class
// (`paliers`, each with its day `jour` and the class left `de`), the class he was in then.
QString classe_le(const Json& inscription, const QDate& jour);
// The departure the pupil of that row is away on at `jour` (its first day out), the enrolment that
// put him in his class cancelled or not; none when he is not away.
std::optional<QDate> parti_le(const Json& eleve, const QDate& jour);
// Whether the pupil of that row is in the school on `jour`.
bool eleve_present(const Json& eleve, const QDate& jour);
// Whether that enrolment held its pupil in the class `classe` on `jour`: not cancelled, in the
// school that day and in that class that day (moved to another class or school since or not).
// `avant_son_entree`: a day before his entry counts in the class he entered, unless he came from
// another school of the group (he was there that day). A null day: whether it stands.
bool dans_la_classe(const Json& inscription, const QString& classe, const QDate& jour, bool avant_son_entree = false);
// Whether a mark of the pupil given in the class `classe` on `jour` (its evaluation's) weighs:
// his row not away that day (`eleve`: his departures, said there first), and one of his enrolments
// (`inscriptions`, of any school of the group) held him in that class that day, a day before he
// came into the group counting in the class he entered. A pupil none of whose enrolments ever
// named that class (known by his row alone) is held by his row. A day that does not read holds
// the mark. A mark typed in the class while his stay was elsewhere is kept, never counted.
bool note_tenue(const std::vector<Json>& inscriptions, const Json& eleve, const QString& classe, const QDate& jour);
// The marks of `notes` that weigh by that rule, each read with its evaluation's class and day, its
// pupil's row (`eleves`) and his enrolments (`inscriptions`): the rows of a local copy. A mark whose
// evaluation the rows do not hold, or whose pupil they know neither by his row nor by an
// enrolment, is kept.
std::vector<Json> notes_tenues(const std::vector<Json>& notes, const std::vector<Json>& evaluations,
                               const std::vector<Json>& eleves, const std::vector<Json>& inscriptions);
Json en_json(const std::vector<Sortie>& sorties);

// Whether he is in the school on `jour`: entered on or before it, not cancelled, and not between
// a departure (included) and its return (excluded).
bool present(const Sejour& s, const QDate& jour);
// The departure he is away on at `jour` (its first day out), none when he is present or was
// never there.
std::optional<QDate> parti_depuis(const Sejour& s, const QDate& jour);

// Whether he owes the month (`mois` 1–12 of `annee`): he is in the school on at least one of its
// days (a month begun before he left stays due; one begun on his arrival or return is due).
bool doit_le_mois(const Sejour& s, int mois, int annee);

// The day a month he owes falls due: the school's due day of that month (`jour_d_echeance`), or
// the first day of the month he is in the school when later (an arrival or a return after the due
// day: the month falls due the day he comes, never before him).
QDate echeance_du_mois(const Sejour& s, int mois, int annee, int jour_d_echeance);

// The first day he may be recorded as gone: his entry (a departure dated before he came would
// take back months he attended), or the day he came back from his last departure when later.
// Null: any day.
QDate premier_depart_possible(const Sejour& s);

// What he owes for each month of his year (`mois`, in their order), the enrolment's schooling
// less its discount split in equal months (the remainder on the last) as for a whole year, each
// month he does not owe at 0; from the month of a class change, that class's monthly fee.
std::vector<long long> dus_des_mois(const Sejour& s, const std::vector<std::pair<int, int>>& mois, long long scolarite,
                                    long long remise);

// "Awa Diallo a quitté l'établissement le 14/01/2027": the sentence that refuses a write dated
// after a departure begins with it.
QString depart_ecrit(const QString& eleve, const QDate& depart);
// Why a pupil gone since `depart` changes school nowhere: the server's refusal, and what his
// record says over its greyed « Changer d'école ».
QString parti_sans_changer_d_ecole(const QString& eleve, const QDate& depart);

}  // namespace sejour
