// The brake on password guessing: failed sign-ins are counted per account identifier and per
// client address. After SEUIL failures of one identifier within FENETRE_S seconds, every sign-in
// of that identifier is refused (429) until a delay passes, a delay that doubles at each new stop
// (up to DELAI_MAX_S). A school signs in from one address: the address is slowed only far beyond
// one person's mistakes (SEUIL_ADRESSE failures within the window), and then only its wrong
// passwords are refused, a right one is always heard. A success clears the counts of its
// identifier and its address. Only failures count, so that many successful sign-ins from one
// address (a test suite on loopback) never trip it. It keeps its own lock: it is read and
// written outside the instance's.
#pragma once

#include "serveur/routeur.h"
#include "serveur/temps.h"
#include "socle/json.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace instance {

class Acces;

class Tentatives {
public:
    static constexpr int SEUIL = 10;
    static constexpr int SEUIL_ADRESSE = 100;
    static constexpr std::int64_t FENETRE_S = 15 * 60;
    static constexpr std::int64_t DELAI_S = 60;
    static constexpr std::int64_t DELAI_MAX_S = 15 * 60;
    // Keys remembered at most, per kind: beyond, the oldest quiet ones are forgotten.
    static constexpr std::size_t CLES_MAX = 10000;

    explicit Tentatives(Temps& temps) : temps_(temps) {}

    // The seconds to wait before a sign-in of `identifiant` from `adresse` is heard again;
    // nullopt when it may go on.
    std::optional<std::int64_t> attente(const std::string& identifiant, const std::string& adresse);
    // The same for the identifier alone, and for the address alone.
    std::optional<std::int64_t> attente_identifiant(const std::string& identifiant);
    std::optional<std::int64_t> attente_adresse(const std::string& adresse);
    void echec(const std::string& identifiant, const std::string& adresse);
    void succes(const std::string& identifiant, const std::string& adresse);

    // The refusal's sentence for a wait of `secondes`.
    static std::string phrase(std::int64_t secondes);

    // Keys remembered, of both kinds (the bound on memory).
    std::size_t cles();

private:
    struct Fiche {
        std::deque<std::int64_t> echecs;  // times (µs) of the failures within the window
        std::int64_t bloque_jusqu_a = 0;  // µs
        int arrets = 0;                   // stops so far: the next delay doubles
        std::int64_t dernier = 0;         // last failure or end of stop (µs): when it may be forgotten
    };
    using Fiches = std::map<std::string, Fiche, std::less<>>;

    std::optional<std::int64_t> attente_de(Fiches& f, const std::string& cle, std::int64_t maintenant);
    void noter(Fiches& f, const std::string& cle, std::int64_t maintenant, int seuil);
    static void elaguer(Fiches& f, std::int64_t maintenant);

    Temps& temps_;
    std::mutex verrou_;
    Fiches identifiants_, adresses_;
};

namespace refus {

// 429: sign-ins stopped for `secondes` after too many failures (with Retry-After).
Refus trop_d_essais(std::int64_t secondes);

}  // namespace refus

namespace tentatives {

// A password sign-in of `identifiant` from `adresse` with its brake: {access, refresh}, or
// nullopt for a wrong identifier or password; a refusal 429 (with Retry-After) while the
// identifier's brake holds, or for a wrong password while the address's holds. The instance's lock is taken only to
// read the account and to issue the tokens: the password's derivation runs outside it.
std::optional<Json> connecter(Tentatives& frein, Acces& acces, std::mutex& verrou, const std::string& identifiant,
                              const std::string& mot_de_passe, const std::string& adresse);

}  // namespace tentatives

}  // namespace instance
