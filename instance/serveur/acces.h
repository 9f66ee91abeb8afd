// Accounts and tokens: the demonstration account's password (kept as a salted PBKDF2 digest),
// the access tokens that expire, and the refresh tokens that turn once (a spent refresh token
// is refused). Tokens are random texts; the base keeps only their SHA-256 digest.
#pragma once

#include "serveur/base_sqlite.h"
#include "serveur/temps.h"
#include "socle/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace instance {

// Bytes in base64url without padding: how tokens and PKCE challenges are written.
std::string base64url(const unsigned char* octets, std::size_t n);

// The SHA-256 of a text in lower-case hexadecimal: how tokens and codes are kept.
std::string empreinte(const std::string& texte);

// The signed-in account: its identifier, the schools of its perimeter and its rights.
struct Compte {
    std::string identifiant;
    std::vector<std::string> ecoles;
    bool acces_total = false;  // every school of the instance, those created later included
    // The right codes of its profile (`droits_effectifs`); none when the profile names none,
    // which withholds nothing.
    std::optional<std::vector<std::string>> droits;
    bool dans_le_perimetre(const std::string& ecole) const;
    // Whether the catalogue's reading rights of `ressource` let it read that list: a resource
    // the catalogue does not know, or that names no reading right, is read by everyone.
    bool peut_lire(std::string_view ressource) const;
    // The same with the catalogue's writing rights, for a creation, a change or a deletion.
    bool peut_ecrire(std::string_view ressource) const;
};

// The sentence of a read refused for lack of rights.
std::string lecture_refusee(std::string_view ressource);
// The sentence of a write refused for lack of rights.
std::string ecriture_refusee(std::string_view ressource);

class Acces {
public:
    Acces(Base& base, Temps& temps, int duree_acces_s);

    void creer_tables();

    // Creates the account, or sets its password and profile (the identity `/moi/` shows:
    // `utilisateur`, `ecoles`, `droits_effectifs`...).
    void poser_compte(const std::string& identifiant, const std::string& mot_de_passe, const Json& profil);
    std::optional<Json> profil(const std::string& identifiant);
    // Forgets every other account and its tokens: the settings of a run name the only account.
    void garder_seulement(const std::string& identifiant);
    // The same for the accounts a run names (the demonstration account and the role accounts).
    void garder_seulement(const std::vector<std::string>& identifiants);

    // {access, refresh} for a right identifier and password; nullopt otherwise. The whole of it
    // under the caller's lock: a sign-in served to clients goes through `empreinte_du_compte` under it,
    // `verifier` outside the lock and `ouvrir_session` instead.
    std::optional<Json> connecter(const std::string& identifiant, const std::string& mot_de_passe);

    // What checks an account's password: its salt, digest and iterations.
    struct Empreinte {
        std::string sel, attendue;
        int iterations = 0;
    };
    // The account's (nullopt: no such account). Reads the base: under the lock.
    std::optional<Empreinte> empreinte_du_compte(const std::string& identifiant);
    // Whether the password matches: the costly derivation, without the base, to run outside the
    // lock. A few run at once at most, the others wait. An unknown account (nullopt) costs the
    // same derivation and gives false, so that time tells nothing of which accounts exist.
    static bool verifier(const std::optional<Empreinte>& empreinte, const std::string& mot_de_passe);
    // A new sign-in of the account: {access, refresh}. Under the lock.
    Json ouvrir_session(const std::string& identifiant);

    // A new salted digest of `mot_de_passe`: the costly derivation, without the base, to run
    // outside the lock.
    static Empreinte empreinte_de(const std::string& mot_de_passe);
    // The account's password becomes the one `empreinte` checks (under the lock); false when
    // there is no such account. It lasts until the next start sets the accounts again.
    bool poser_empreinte(const std::string& identifiant, const Empreinte& empreinte);
    // Replaces the profile `/moi/` shows (under the lock); false when there is no such account.
    bool poser_profil(const std::string& identifiant, const Json& profil);

    // A new pair for a refresh token that is known, unspent, unexpired and unrevoked; the token
    // given is spent. A token already spent that comes again is a stolen copy or its owner after
    // the thief: the whole sign-in it belongs to (every token issued from the same sign-in) is
    // revoked, and the fact is logged.
    std::optional<Json> rafraichir(const std::string& rafraichissement);
    // Revokes the whole sign-in that the refresh token belongs to (an unknown token: nothing).
    void revoquer(const std::string& rafraichissement);
    // The account of a valid access token.
    std::optional<Compte> compte(const std::string& acces);

    // One live sign-in of an account: its family of tokens, the application that opened it and
    // when it last took tokens.
    struct Appareil {
        std::string famille;
        std::string application;
        std::int64_t activite_us = 0;
    };
    // The account's sign-ins that still hold a usable refresh token, most recently active first.
    std::vector<Appareil> appareils(const std::string& identifiant);
    // The sign-in (family) of an access token; empty when unknown.
    std::string famille_de_l_acces(const std::string& acces);
    // Names the sign-in a refresh token belongs to (the application that opened it).
    void nommer_appareil(const std::string& rafraichissement, const std::string& application);
    // Revokes every token of one sign-in of the account (an empty `famille`: of all its sign-ins);
    // the number of tokens revoked.
    std::int64_t fermer(const std::string& identifiant, const std::string& famille);

    // Every access token expires at once (a test of the refresh road).
    void expirer_les_acces();

    static constexpr std::int64_t DUREE_RAFRAICHISSEMENT_S = 90LL * 86400;

private:
    Json emettre(const std::string& identifiant, const std::string& famille);

    Base& base_;
    Temps& temps_;
    int duree_acces_s_;
};

}  // namespace instance
