// The generic writes of a resource: creation (with a client-drawn `id`, idempotent on `id` and on
// `reference_client`), change (with the `si_inchange_depuis` precondition) and deletion, each
// checked against the resource table: required fields, kinds, choices, referenced rows, the
// school of the perimeter, the school year and its closing.
#pragma once

#include "donnees/cloture.h"
#include "donnees/schema.h"
#include "donnees/services.h"
#include "serveur/acces.h"
#include "socle/json.h"

#include <string>
#include <utility>
#include <vector>

namespace instance {

class Ecritures {
public:
    explicit Ecritures(Services& services) : s_(services) {}

    // The status (201 created, 200 already there) and the row. Throws Refus.
    std::pair<int, Json> creer(const Compte& compte, const Ressource& r, const Json& corps);
    // The changed row. Throws Refus (404, 405, 409 with the server's row, 400).
    Json modifier(const Compte& compte, const Ressource& r, const std::string& id, const Json& corps);
    // Throws Refus (404, 405, 409).
    void supprimer(const Compte& compte, const Ressource& r, const std::string& id, const Json& corps);

private:
    // Checks and normalises the fields of `ligne` (all of them when `toutes`, else those of
    // `cles`), the referenced rows, the required fields; gathers the complaints in `champs`.
    void verifier(const Ressource& r, Json& ligne, const Json* cles, Json& champs, const Resolveur& resoudre);
    // Fills the school and year of a new row from the body, its references or the account.
    void situer(const Compte& compte, const Ressource& r, Json& ligne, Json& champs, const Resolveur& resoudre);
    // What a change never clears (`ecritures_argent.cpp`): an enrolment's fees sent empty read its
    // class's fees again, as at its creation; its date, or a yes-or-no the row holds, sent empty
    // is refused at its field.
    void garder_ce_qui_ne_se_vide_pas(const Ressource& r, const Json& avant, Json& ligne, const Json& cles,
                                      Json& champs, const Resolveur& resoudre);
    // A new payment belongs to the enrolment it pays (`ecritures_argent.cpp`): to its school and
    // its year (or, that year closed, to the open exercise of that school it is received in);
    // another school or year sent with it is refused at its field. `ligne` takes the enrolment's
    // school and year.
    void juger_le_versement_recu(const Ressource& r, Json& ligne, Json& champs);
    // Its instalment, once the closed year's wall let it pass: a month that year bills, or its
    // registration fee of a calendar year it runs over; refused at `mois` or `annee` (400), never
    // taken for another year's.
    void juger_l_echeance_du_versement(const Ressource& r, const Json& ligne);

public:
    // Whether `corps` creates an archive of a past year as the history import records one: an
    // enrolment with its class, result and annual average, validated, with no fee.
    static bool archive_d_inscription(const Ressource& r, const Json& corps);
    // Whether `corps` creates a pupil new to the school in a past year as the history import
    // records him: his row with that year's class, result or annual average, whose enrolment is
    // then an archive (validated, no fee).
    static bool archive_d_eleve(const Ressource& r, const Json& corps);

private:
    // The closed year's wall (`cloture`) for a row of `r`: one write passes it, the history
    // import's new archive enrolment.
    void refuser_si_close(const Ressource& r, const Json& ligne, const cloture::Geste& geste);
    // Whether a new payment `ligne` is one of what a closed year's enrolment still owes, received
    // today and no more than is owed; refused (409, with its sentence) when it is of a closed year
    // otherwise; false when it is of no closed year.
    bool versement_d_une_dette(const Ressource& r, const Json& ligne);
    // A new payment of a closed year's enrolment settles the oldest instalment still owed on it,
    // whichever it names: `ligne` is made that instalment's (its type, month and year), which its
    // receipt then names. Any other payment is left as it is.
    void solder_la_plus_ancienne(const Ressource& r, Json& ligne);
    // Whether `corps` gives back, wholly, a settled payment of a closed year's enrolment that its
    // credit covers (paid beyond what it owed): its state « rembourse » and nothing else, booked
    // today in the open exercise; refused (409, with its sentence) when that credit falls short.
    // False when it is no such gesture. A refund of a payment of an open-year enrolment the pupil
    // left for another school of the group is held to the same credit, then answers false: its
    // write goes the open year's road.
    bool remboursement_d_un_avoir(const Ressource& r, const std::string& id, const Json& corps);
    void refuser_si_perime(const Json& ligne, const Json& corps);
    // After a write of `ligne` in `r`: the display fields of the rows that point to it are
    // computed again (and of the rows pointing to those), each changed row stamped anew for the
    // next pull; and the head count of the classes a pupil left or joined.
    // The photos a body sends as `<cle>_base64` (an image of 2 MiB at most): the row's key gets
    // the address the instance serves it at; the files wait in `fichiers` until the row is
    // written. An empty value takes the photo away.
    void photos(const Ressource& r, Json& ligne, const Json& corps, Json& champs,
                std::vector<std::pair<std::string, std::string>>& fichiers);
    void propager(const Ressource& r, const Json& ligne, int profondeur = 0);
    void recompter(const std::string& classe);
    // The class his row names, once an enrolment of his changed (a cancelled one takes him out).
    void recompter_l_eleve(const Json& inscription);
    const Json& existante(const Ressource& r, const std::string& id, std::optional<Json>& tampon);
    // A change of school within the group (`ecritures_transfert.cpp`): the pupil `eleve` into the
    // class `classe` of another school, from the day the body gives (`date_inscription`, when
    // `par_inscription`) or today. The new enrolment; none when the class is of his own school or
    // a row is missing (the generic write then judges it). Throws Refus with its sentence.
    std::optional<Json> changer_d_ecole(const Compte& compte, const std::string& eleve, const std::string& classe,
                                        const Json& corps, bool par_inscription);
    // The same asked on the pupil's row (`PATCH` with another `ecole` and its `classe`): his row
    // after the move; none when the body names no other school.
    std::optional<Json> changer_d_ecole_par_la_fiche(const Compte& compte, const Json& eleve, const Json& corps);

    Services& s_;
};

}  // namespace instance
