// The generic writes of a resource: creation (with a client-drawn `id`, idempotent on `id` and on
// `reference_client`), change (with the `si_inchange_depuis` precondition) and deletion, each
// checked against the resource table: required fields, kinds, choices, referenced rows, the
// school of the perimeter, the school year and its closing.
#pragma once

#include "acces.h"
#include "json.h"
#include "schema.h"
#include "services.h"

#include <string>
#include <utility>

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

    // The resources whose rows a closed school year freezes.
    static bool figee_a_la_cloture(const std::string& ressource);

private:
    // Checks and normalises the fields of `ligne` (all of them when `toutes`, else those of
    // `cles`), the referenced rows, the required fields; gathers the complaints in `champs`.
    void verifier(const Ressource& r, Json& ligne, const Json* cles, Json& champs, const Resolveur& resoudre);
    // Fills the school and year of a new row from the body, its references or the account.
    void situer(const Compte& compte, const Ressource& r, Json& ligne, Json& champs, const Resolveur& resoudre);
    void refuser_si_close(const Ressource& r, const Json& ligne, const Resolveur& resoudre);
    void refuser_si_perime(const Json& ligne, const Json& corps);
    const Json& existante(const Ressource& r, const std::string& id, std::optional<Json>& tampon);

    Services& s_;
};

} // namespace instance
