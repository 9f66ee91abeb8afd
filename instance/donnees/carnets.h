// Receipt books: a workstation asks once, with the network, for a book of a school; the
// instance gives it a code within that school and the school's short code, and checks every
// receipt number that comes back with a payment ("REC-<SIGLE>-<année>-P<code>-<NNNNN>"): the
// book is the school's, the short code is the school's, and the number was never issued.
#pragma once

#include "donnees/lignes.h"
#include "serveur/acces.h"
#include "serveur/base_sqlite.h"
#include "serveur/temps.h"
#include "socle/json.h"

#include <cstdint>
#include <map>
#include <string>

namespace instance {

class Carnets {
public:
    Carnets(Base& base, Lignes& lignes, Temps& temps);

    void creer_tables();

    // POST /carnets/: opens a new book for the school of the body (or the account's only
    // school) and returns {id, code, sigle, ecole, nom, client, dernier_numero}. Throws Refus.
    Json ouvrir(const Compte& compte, const Json& corps);

    // Before a payment is stored: checks its `numero_recu`, or gives it the next number of the
    // instance's own book of the school (code "00") when it has none, and records the number as
    // issued. `sigle` is the school's short code, `id` the payment's. Throws Refus (400 with
    // `champs`).
    void numeroter(Json& paiement, const std::string& ecole, const std::string& sigle, const std::string& id);

    static constexpr const char* CODE_DE_L_INSTANCE = "00";

private:
    // The next rank of the instance's own book of a school (the book is opened when missing).
    long long rang_de_l_instance(const std::string& ecole, const std::string& sigle);

    Base& base_;
    Lignes& lignes_;
    Temps& temps_;
    // The last rank of the instance's own books, once read (the instance alone numbers there).
    std::map<std::string, long long> derniers_;
};

}  // namespace instance
