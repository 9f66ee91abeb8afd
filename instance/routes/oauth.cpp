/*
 * Serves the OAuth authorization-code flow with PKCE to one client, the workstation. A GET checks
 * the parameters and keeps a pending request; the consent page posts back a name and password,
 * which turn that request into a single-use code holding an opened sign-in; the token route trades
 * the code, or later a refresh token, for a token answer. Pending requests and codes sit in memory
 * in the shared Etat, while a database table remembers which client and scopes each refresh token
 * was issued to. The handlers purge expired entries before looking up a request or a code.
 */
#include "routes/oauth.h"

#include "serveur/acces.h"

#include "donnees/lignes.h"
#include "serveur/tentatives.h"
#include "socle/erreurs.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cctype>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace instance::oauth {

namespace {

// Microseconds in a second: durations are given in seconds, while the clock and the expire_us
// fields count microseconds.
constexpr std::int64_t US = 1000000;
// Caps the pending requests held in memory, since opening the consent page takes no password.
constexpr std::size_t DEMANDES_MAX = 1000;

// One sentence covers the unknown, expired and reused code alike, so the caller cannot tell which
// of them it met.
const char* const PHRASE_CODE = "Code d'autorisation inconnu, expiré ou déjà utilisé.";
const char* const PHRASE_RAFRAICHISSEMENT = "Jeton de rafraîchissement inconnu, expiré, révoqué ou déjà utilisé.";

// Returns n random bytes as base64url text, so the result is longer than n: 24 bytes give 32
// characters, 32 bytes give 43. A failure of the random source throws rather than letting
// predictable bytes become an identifier or a code.
std::string aleatoire(std::size_t n) {
    std::vector<unsigned char> octets(n);
    if (RAND_bytes(octets.data(), static_cast<int>(n)) != 1)
        throw Erreur(QStringLiteral("La source d'aléa du système ne répond pas."));
    return base64url(octets.data(), n);
}

// The S256 challenge of a verifier: base64url of its SHA-256, without padding.
std::string defi(const std::string& verifier) {
    unsigned char h[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), h);
    return base64url(h, sizeof h);
}

// Compares in a time that does not depend on where the contents differ. Only a difference in
// length returns early, and CRYPTO_memcmp needs equal lengths anyway, as it reads the same count
// from both.
bool egaux(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// RFC 7636: 43 to 128 characters of A-Z a-z 0-9 "-" "." "_" "~".
bool verifier_bien_forme(const std::string& v) {
    if (v.size() < 43 || v.size() > 128) return false;
    for (char c : v)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
              c == '_' || c == '~'))
            return false;
    return true;
}

// An S256 challenge is 32 bytes of SHA-256 in base64url without padding: 256 bits at 6 per
// character make 43 characters. Checking the form here refuses a challenge that no verifier could
// ever match before the user types a password.
bool defi_bien_forme(const std::string& d) {
    if (d.size() != 43) return false;
    for (char c : d)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

// The desktop client's loopback return on any port (RFC 8252, 7.3): exactly
// "http://127.0.0.1:<port>/retour".
bool retour_du_bureau(const std::string& adresse) {
    constexpr std::string_view debut = "http://127.0.0.1:", fin = "/retour";
    if (adresse.size() <= debut.size() + fin.size() || adresse.compare(0, debut.size(), debut) != 0 ||
        adresse.compare(adresse.size() - fin.size(), fin.size(), fin) != 0)
        return false;
    const std::string port = adresse.substr(debut.size(), adresse.size() - debut.size() - fin.size());
    // At most five characters, checked as digits below, keep std::stoi from throwing or
    // overflowing. A leading zero is refused, which also excludes port 0; 65535 passes and 65536
    // does not.
    if (port.empty() || port.size() > 5 || port[0] == '0') return false;
    for (char c : port)
        if (c < '0' || c > '9') return false;
    return std::stoi(port) <= 65535;
}

// Accepts "#" followed by 3 to 8 hexadecimal digits. gabarit places the colour in a style
// attribute without escaping it, so quotes, semicolons and spaces must not get through here.
bool couleur_hexa(const std::string& t) {
    if (t.size() < 4 || t.size() > 9 || t[0] != '#') return false;
    // The cast matters: std::isxdigit is undefined for a negative char, which a byte of accented
    // UTF-8 text can be.
    for (std::size_t i = 1; i < t.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(t[i]))) return false;
    return true;
}

using Champs = std::map<std::string, std::string, std::less<>>;

// Form data (a query, or an application/x-www-form-urlencoded body): "+" is a space, %XX a
// byte; the first value of a name counts.
Champs lire_formulaire(std::string_view texte) {
    // Value of a hexadecimal digit in either case, or -1, which the decoder uses to recognise a
    // malformed escape.
    const auto chiffre = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    const auto decoder = [&](std::string_view m) {
        std::string t;
        for (std::size_t i = 0; i < m.size(); ++i) {
            // An escape is decoded only when two hexadecimal digits follow. "%C3%A9" becomes the
            // two bytes of "é", while "100%" or "%4" at the end of the text keeps its characters
            // as they are.
            if (m[i] == '+') {
                t.push_back(' ');
            } else if (m[i] == '%' && i + 2 < m.size() && chiffre(m[i + 1]) >= 0 && chiffre(m[i + 2]) >= 0) {
                t.push_back(static_cast<char>(chiffre(m[i + 1]) * 16 + chiffre(m[i + 2])));
                // Skips the two digits; the loop's own increment passes the percent sign.
                i += 2;
            } else {
                t.push_back(m[i]);
            }
        }
        return t;
    };
    Champs champs;
    std::size_t debut = 0;
    // The bound is inclusive because debut moves one past each separator: at the last pair fin
    // equals the size, debut becomes size + 1 and the loop ends. Empty text makes one pass over an
    // empty pair and yields nothing.
    while (debut <= texte.size()) {
        std::size_t fin = texte.find('&', debut);
        if (fin == std::string_view::npos) fin = texte.size();
        const std::string_view paire = texte.substr(debut, fin - debut);
        if (!paire.empty()) {
            const std::size_t egal = paire.find('=');
            // Splitting comes before decoding, so an encoded "&" or "=" inside a value stays part
            // of it. Without "=", egal is npos, substr takes the whole pair as the name and the
            // value is empty.
            const std::string nom = decoder(paire.substr(0, egal));
            const std::string valeur = egal == std::string_view::npos ? std::string() : decoder(paire.substr(egal + 1));
            // emplace leaves an existing key untouched, which is what makes the first value count:
            // "a=1&a=2" gives "1".
            champs.emplace(nom, valeur);
        }
        debut = fin + 1;
    }
    return champs;
}

// An absent field and an empty one both read as the empty string, so the handlers test for empty()
// alone.
std::string champ(const Champs& c, std::string_view nom) {
    const auto it = c.find(nom);
    return it == c.end() ? std::string() : it->second;
}

Champs requete_de(const Requete& r) {
    const std::size_t q = r.cible.find('?');
    return q == std::string::npos ? Champs() : lire_formulaire(std::string_view(r.cible).substr(q + 1));
}

Champs corps_de(const Requete& r) {
    // Matches the start of the header, so a trailing "; charset=utf-8" is accepted. Another type
    // yields no fields, and the handlers then answer as for missing parameters.
    if (r.entete("content-type").rfind("application/x-www-form-urlencoded", 0) != 0) return {};
    return lire_formulaire(r.corps);
}

// Builds the query of a redirect in the order given, keeping the unreserved characters and writing
// other bytes as %XX: a space becomes %20 and "é" becomes %C3%A9.
std::string encoder(const std::vector<std::pair<std::string, std::string>>& champs) {
    static const char chiffres[] = "0123456789ABCDEF";
    std::string t;
    for (const auto& [cle, valeur] : champs) {
        if (!t.empty()) t.push_back('&');
        for (const std::string* morceau : {&cle, &valeur}) {
            // Unsigned, so that c >> 4 stays between 0 and 15 for bytes above 127 and indexes the
            // digit table properly.
            for (unsigned char c : *morceau) {
                if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '~') {
                    t.push_back(static_cast<char>(c));
                } else {
                    t.push_back('%');
                    t.push_back(chiffres[c >> 4]);
                    t.push_back(chiffres[c & 15]);
                }
            }
            // The address tells the key from the value, even when both hold the same text.
            if (morceau == &cle) t.push_back('=');
        }
    }
    return t;
}

// Escapes both kinds of quotes as well as the tag characters, because the pages write their
// attributes between single quotes.
std::string html(const std::string& texte) {
    std::string t;
    for (char c : texte) {
        switch (c) {
        case '&': t += "&amp;"; break;
        case '<': t += "&lt;"; break;
        case '>': t += "&gt;"; break;
        case '"': t += "&quot;"; break;
        case '\'': t += "&#39;"; break;
        default: t.push_back(c);
        }
    }
    return t;
}

// Splits on any run of white space, so doubled or outer spaces in a scope list produce no empty
// words.
std::vector<std::string> mots(const std::string& texte) {
    std::vector<std::string> m;
    std::istringstream flux(texte);
    for (std::string mot; flux >> mot;) m.push_back(mot);
    return m;
}

bool portee_connue(const std::string& nom) {
    for (const char* p : PORTEES)
        if (nom == p) return true;
    return false;
}

// The words the consent page shows for a scope. A scope added to PORTEES without a case here is
// shown under its raw name.
std::string libelle_portee(const std::string& nom) {
    if (nom == "lecture") return "consulter les données de l'établissement";
    if (nom == "ecriture") return "enregistrer des saisies en votre nom";
    return nom;
}

// A consent page waiting for its answer. The return address and challenge were checked before it
// was stored, so the POST reuses them instead of trusting fields sent by the browser; essais
// counts wrong passwords on this page.
struct Demande {
    std::string client_id, redirect_uri, portees, state, challenge;
    std::int64_t expire_us = 0;
    int essais = 0;
};

// A delivered code, bound to the client, return address and challenge of its request. Once used it
// stays in the map until it expires, because a second presentation can be recognised only while
// the entry exists.
struct Code {
    std::string client_id, redirect_uri, portees, challenge;
    Json paire;  // {access, refresh}: the sign-in the consent opened
    std::int64_t expire_us = 0;
    bool utilise = false;
};

// What the handlers share, read and written under the instance's lock.
struct Etat {
    Services& s;
    std::map<std::string, Demande> demandes;  // by page identifier
    std::map<std::string, Code> codes;        // by digest of the code

    // Must run under the lock, as it changes both maps. An entry whose expiry equals the current
    // time is already gone. A code that was used keeps its sign-in when it is dropped, since the
    // client is then working with those tokens.
    void purger() {
        const std::int64_t maintenant = s.temps.maintenant_us();
        std::erase_if(demandes, [&](const auto& d) { return d.second.expire_us <= maintenant; });
        std::erase_if(codes, [&](auto& c) {
            if (c.second.expire_us > maintenant) return false;
            // A code never exchanged takes its sign-in with it.
            if (!c.second.utilise) s.acces.revoquer(c.second.paire.value("refresh", ""));
            return true;
        });
    }

    // The client and scopes a refresh token was issued to through this endpoint.
    std::optional<std::pair<std::string, std::string>> emission(const std::string& rafraichissement) {
        // The table is keyed by the token's digest, so the refresh token itself is not written to
        // it.
        auto q = s.base.preparer("SELECT client_id, portees FROM oauth_emissions WHERE empreinte = ?1");
        q.lier(1, empreinte(rafraichissement));
        if (!q.pas()) return std::nullopt;
        return std::make_pair(q.texte(0), q.texte(1));
    }

    void noter_emission(const std::string& rafraichissement, const std::string& client_id, const std::string& portees) {
        auto q = s.base.preparer(
            "INSERT OR REPLACE INTO oauth_emissions (empreinte, client_id, portees, emis_us) VALUES (?1, ?2, ?3, ?4)");
        q.lier(1, empreinte(rafraichissement)).lier(2, client_id).lier(3, portees);
        q.lier(4, s.temps.maintenant_us());
        q.faire();
        // Entries older than any refresh token can live are forgotten.
        auto p = s.base.preparer("DELETE FROM oauth_emissions WHERE emis_us < ?1");
        // The cutoff leaves one extra day beyond the refresh lifetime: with a lifetime of 30 days,
        // a row would go after 31. Deleting earlier would make a token that still lives look as if
        // it had not been issued here.
        p.lier(1, s.temps.maintenant_us() - Acces::DUREE_RAFRAICHISSEMENT_S * US - 86400 * US);
        p.faire();
    }
};

// Common envelope of the HTML answers: no caching, no framing, no referrer. The content policy
// allows inline styles, which the pages use, and blocks scripts, so adding a script to a page
// means changing this header too.
Reponse page(int statut, const std::string& corps) {
    Reponse r;
    r.statut = statut;
    r.type = "text/html; charset=utf-8";
    r.corps = corps;
    r.entetes = {{"Cache-Control", "no-store"},
                 {"X-Frame-Options", "DENY"},
                 {"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; "
                                             "frame-ancestors 'none'"},
                 {"Referrer-Policy", "no-referrer"}};
    return r;
}

// Wraps content in the school's branding, taken from the first "marque" row or from the defaults
// when the row, or a non-empty text in it, is absent. The title and name are escaped here, but
// contenu is inserted as it stands: callers must escape what they put in it.
std::string gabarit(Services& s, const std::string& titre, const std::string& contenu) {
    const std::vector<Json> marques = s.lignes.toutes("marque");
    const Json m = marques.empty() ? Json::object() : marques.front();
    const auto texte = [&](const char* cle, const char* defaut) {
        const auto it = m.find(cle);
        return it != m.end() && it->is_string() && !it->get<std::string>().empty() ? it->get<std::string>()
                                                                                   : std::string(defaut);
    };
    std::string couleur = texte("couleur_primaire", "#1f4e79");
    if (!couleur_hexa(couleur)) couleur = "#1f4e79";
    return "<!doctype html><html lang='fr'><meta charset='utf-8'><title>" + html(titre) + " — " +
           html(texte("nom", "Mirevo")) +
           "</title><body style='font-family:sans-serif;max-width:32rem;margin:3rem auto;padding:0 1rem'>"
           "<h1 style='color:" +
           couleur + "'>" + html(texte("nom", "Mirevo")) + "</h1>" + contenu + "</body></html>";
}

// For refusals that must stay in the browser, when there is no checked return address, no pending
// request or no room for a new one.
Reponse page_d_erreur(Services& s, int statut, const std::string& phrase) {
    return page(statut, gabarit(s, "Connexion impossible", "<p id='erreur'>" + html(phrase) + "</p>"));
}

// Serves both the first display and each retry. The hidden field carries the request's identifier,
// the link between this form and its Demande; formnovalidate lets the user refuse without filling
// in the required name.
Reponse page_de_connexion(Services& s, const std::string& id, const Demande& d, const std::string& message) {
    std::string droits;
    for (const std::string& p : mots(d.portees)) droits += "<li>" + html(libelle_portee(p)) + "</li>";
    std::string contenu =
        "<p>Le poste de travail Mirevo demande à se connecter à votre compte. Il pourra :</p><ul>" + droits + "</ul>";
    if (!message.empty()) contenu += "<p id='erreur' style='color:#b00020'>" + html(message) + "</p>";
    contenu += "<form method='post' action='/oauth/autoriser/'>"
               "<input type='hidden' name='demande' value='" +
               html(id) +
               "'>"
               "<p><label>Identifiant<br><input name='identifiant' autocomplete='username' required></label></p>"
               "<p><label>Mot de passe<br><input type='password' name='mot_de_passe' "
               "autocomplete='current-password'></label></p>"
               "<p><button type='submit' name='decision' value='autoriser'>Autoriser</button> "
               "<button type='submit' name='decision' value='refuser' formnovalidate>Refuser</button></p>"
               "</form>";
    return page(200, gabarit(s, "Connexion", contenu));
}

// Appends "?" unconditionally, so vers must carry no query of its own; retour_du_bureau guarantees
// that by accepting nothing after "/retour".
Reponse rediriger(const std::string& vers, const std::vector<std::pair<std::string, std::string>>& champs) {
    Reponse r = Reponse::vide(302);
    r.entetes = {{"Location", vers + "?" + encoder(champs)}, {"Cache-Control", "no-store"}};
    return r;
}

// Token answers, refusals included, must not be kept by a cache.
Reponse reponse_jeton(int statut, const Json& corps) {
    Reponse r = Reponse::json(statut, corps);
    r.entetes = {{"Cache-Control", "no-store"}, {"Pragma", "no-cache"}};
    return r;
}

// RFC 6749, 5.2, with the sentence the workstation shows under `detail` and `message`.
Reponse refus_oauth(int statut, const std::string& code, const std::string& phrase) {
    return reponse_jeton(statut,
                         Json{{"error", code}, {"error_description", phrase}, {"detail", phrase}, {"message", phrase}});
}

// Renames the pair's access and refresh keys to the OAuth field names. The scopes come from the
// caller, which keeps them beside the pair.
Json paire_oauth(Services& s, const Json& paire, const std::string& portees) {
    return Json{{"access_token", paire.value("access", "")},
                {"token_type", "Bearer"},
                {"expires_in", s.options.duree_jeton_s},
                {"refresh_token", paire.value("refresh", "")},
                {"scope", portees}};
}

Reponse autoriser_get(Etat& e, const Champs& r) {
    e.purger();
    const std::string client_id = champ(r, "client_id");
    const std::string redirect_uri = champ(r, "redirect_uri");
    // Without a known client and its own return address, nothing may be sent anywhere.
    if (client_id != CLIENT_BUREAU) return page_d_erreur(e.s, 400, "Ce client n'est pas connu de l'établissement.");
    if (!retour_du_bureau(redirect_uri))
        return page_d_erreur(e.s, 400, "L'adresse de retour n'est pas celle du poste de travail.");
    const std::string state = champ(r, "state");
    // From this point the return address is known to be the workstation's, so errors travel back
    // to it by redirect. The state is echoed only when the client sent one.
    const auto erreur = [&](const std::string& code, const std::string& phrase) {
        std::vector<std::pair<std::string, std::string>> champs = {{"error", code}, {"error_description", phrase}};
        if (!state.empty()) champs.emplace_back("state", state);
        return rediriger(redirect_uri, champs);
    };
    if (champ(r, "response_type") != "code")
        return erreur("unsupported_response_type", "Seul le type de réponse « code » est servi.");
    if (champ(r, "code_challenge_method") != "S256" || !defi_bien_forme(champ(r, "code_challenge")))
        return erreur("invalid_request", "Un défi PKCE de méthode S256 est exigé.");
    std::vector<std::string> portees = mots(champ(r, "scope"));
    for (const std::string& p : portees)
        if (!portee_connue(p)) return erreur("invalid_scope", "Portée inconnue : " + p + ".");
    // A request without scopes is granted all the known ones.
    if (portees.empty()) portees.assign(std::begin(PORTEES), std::end(PORTEES));
    std::string jointes;
    for (const std::string& p : portees) jointes += (jointes.empty() ? "" : " ") + p;
    // Tested after the purge at the top, so only live requests count towards the limit.
    if (e.demandes.size() >= DEMANDES_MAX)
        return page_d_erreur(e.s, 503, "Trop de connexions sont en cours ; réessayez dans quelques minutes.");
    const std::string id = aleatoire(24);
    // Filled by position: the first five members are all strings, so reordering Demande would
    // still compile and silently swap them.
    Demande d{client_id,
              redirect_uri,
              jointes,
              state,
              champ(r, "code_challenge"),
              e.s.temps.maintenant_us() + DUREE_DEMANDE_S * US,
              0};
    e.demandes.emplace(id, d);
    return page_de_connexion(e.s, id, d, "");
}

// The consent step. The page is found under the lock, the password checked outside it (with the
// brake on guessing), and the page found again under the lock to conclude.
Reponse autoriser_post(Etat& e, const Champs& r, const std::string& adresse) {
    const std::string id = champ(r, "demande");
    const std::string decision = champ(r, "decision");
    const auto inconnue = [&] {
        return page_d_erreur(e.s, 400,
                             "Cette demande de connexion est inconnue ou a expiré ; recommencez depuis le poste.");
    };
    // Sends the browser back to the workstation; the page is over.
    const auto retour = [&](std::map<std::string, Demande>::iterator it,
                            std::vector<std::pair<std::string, std::string>> champs) {
        if (!it->second.state.empty()) champs.emplace_back("state", it->second.state);
        // Built before the erase, because the address and state live in the entry being removed.
        // After retour, the iterator and any reference to that request are dead.
        Reponse rep = rediriger(it->second.redirect_uri, champs);
        e.demandes.erase(it);
        return rep;
    };
    {
        std::lock_guard<std::mutex> g(e.s.verrou);
        e.purger();
        const auto it = e.demandes.find(id);
        if (it == e.demandes.end()) return inconnue();
        // Refusing needs no password, so it is settled before any sign-in is tried.
        if (decision == "refuser")
            return retour(it, {{"error", "access_denied"}, {"error_description", "La connexion a été refusée."}});
        if (decision != "autoriser")
            return page_de_connexion(e.s, it->first, it->second, "Choisissez « Autoriser » ou « Refuser ».");
    }
    std::optional<Json> paire;
    std::optional<Refus> frein;
    try {
        // The block above has ended, so the lock is free during this call, which receives the
        // mutex itself. The iterator found there is not kept: another submission may erase the
        // entry meanwhile.
        paire = tentatives::connecter(e.s.tentatives, e.s.acces, e.s.verrou, champ(r, "identifiant"),
                                      champ(r, "mot_de_passe"), adresse);
    } catch (const Refus& f) {
        // Kept rather than answered at once, because rendering the page reads shared state and has
        // to wait for the lock.
        frein = f;
    }
    std::lock_guard<std::mutex> g(e.s.verrou);
    e.purger();
    const auto it = e.demandes.find(id);
    if (it == e.demandes.end()) {
        // Ended meanwhile (expired, or concluded by another submission): so is this sign-in.
        if (paire) e.s.acces.revoquer(paire->value("refresh", ""));
        return inconnue();
    }
    Demande& d = it->second;
    // Handled before the missing pair, since a braked attempt leaves paire empty too. In the other
    // order it would count as a wrong password against this page.
    if (frein) {
        Reponse p = page_de_connexion(e.s, it->first, d, frein->corps.value("detail", std::string()));
        // The page keeps the brake's own status and headers, so the browser sees the refusal as
        // such while the user can still retry from the same form.
        p.statut = frein->statut;
        for (const auto& entete : frein->entetes) p.entetes.push_back(entete);
        return p;
    }
    if (!paire) {
        // Incremented before the comparison: the wrong password that brings the count to
        // ESSAIS_MAX closes the request, and the workstation must start over.
        if (++d.essais >= ESSAIS_MAX)
            return retour(it, {{"error", "access_denied"},
                               {"error_description", "Trop d'essais de mot de passe : la connexion est refusée."}});
        return page_de_connexion(e.s, it->first, d, "Identifiant ou mot de passe incorrect.");
    }
    const std::string code = aleatoire(32);
    // Only the digest is stored; the code itself leaves in the redirect. The entry copies the
    // request's fields, which must happen before retour erases d.
    e.codes.emplace(empreinte(code), Code{d.client_id, d.redirect_uri, d.portees, d.challenge, *paire,
                                          e.s.temps.maintenant_us() + DUREE_CODE_S * US, false});
    return retour(it, {{"code", code}});
}

Reponse jeton_par_code(Etat& e, const Champs& r) {
    const std::string code = champ(r, "code");
    if (code.empty()) return refus_oauth(400, "invalid_request", "Le code d'autorisation manque.");
    // Looked up by digest, as it was stored. An expired code was purged by the route before this
    // call and is answered like an unknown one.
    const auto it = e.codes.find(empreinte(code));
    if (it == e.codes.end()) return refus_oauth(400, "invalid_grant", PHRASE_CODE);
    Code& c = it->second;
    const std::string rafraichissement = c.paire.value("refresh", "");
    // Served once: a second presentation is a replay, and the sign-in it opened ends with it.
    if (c.utilise) {
        e.s.acces.revoquer(rafraichissement);
        return refus_oauth(400, "invalid_grant", PHRASE_CODE);
    }
    // Marked before the checks below, so a wrong client, address or verifier also spends the code.
    // Those failures revoke the sign-in, and a corrected second try falls into the replay branch
    // above.
    c.utilise = true;
    if (champ(r, "client_id") != c.client_id || champ(r, "redirect_uri") != c.redirect_uri) {
        e.s.acces.revoquer(rafraichissement);
        return refus_oauth(400, "invalid_grant",
                           "Le code d'autorisation n'a pas été délivré pour ce client ou cette "
                           "adresse de retour.");
    }
    const std::string verifier = champ(r, "code_verifier");
    // The form is checked first, then the verifier's digest is compared with the challenge stored
    // at the start: only the party that made the request can know the verifier.
    if (!verifier_bien_forme(verifier) || !egaux(defi(verifier), c.challenge)) {
        e.s.acces.revoquer(rafraichissement);
        return refus_oauth(400, "invalid_grant", "Le vérificateur PKCE ne correspond pas au défi de la demande.");
    }
    // Without this row the client's first refresh would be refused, as jeton_par_rafraichissement
    // accepts only tokens found in the table.
    e.noter_emission(rafraichissement, c.client_id, c.portees);
    return reponse_jeton(200, paire_oauth(e.s, c.paire, c.portees));
}

Reponse jeton_par_rafraichissement(Etat& e, const Champs& r) {
    const std::string jeton = champ(r, "refresh_token");
    if (jeton.empty()) return refus_oauth(400, "invalid_request", "Le jeton de rafraîchissement manque.");
    // Checked before rafraichir is called, so a token presented by another client, or one not
    // issued through this endpoint, is refused without being acted on.
    const auto emis = e.emission(jeton);
    if (!emis || emis->first != champ(r, "client_id"))
        return refus_oauth(400, "invalid_grant", PHRASE_RAFRAICHISSEMENT);
    const auto paire = e.s.acces.rafraichir(jeton);
    if (!paire) return refus_oauth(400, "invalid_grant", PHRASE_RAFRAICHISSEMENT);
    // Records the refresh token of the new pair under the original client and scopes, so the next
    // refresh finds it. A scope sent with the request is not read: the grant keeps the scopes the
    // user agreed to.
    e.noter_emission(paire->value("refresh", ""), emis->first, emis->second);
    return reponse_jeton(200, paire_oauth(e.s, *paire, emis->second));
}

}  // namespace

// Tells the workstation where the endpoints are and which scopes and client identifier to use. The
// paths start with "/", so origine comes without a trailing slash.
Json description(const std::string& origine) {
    Json portees = Json::array();
    for (const char* p : PORTEES) portees.push_back(p);
    return Json{{"autoriser", origine + "/oauth/autoriser/"},
                {"jeton", origine + "/oauth/jeton/"},
                {"revoquer", origine + "/oauth/revoquer/"},
                {"portees", portees},
                {"clients", {{"bureau", CLIENT_BUREAU}}}};
}

void routes(Routeur& routeur, Services& s) {
    // Kept in the database so that issued refresh tokens are still recognised after a restart.
    // Pending requests and codes live in memory and are lost then.
    s.base.executer("CREATE TABLE IF NOT EXISTS oauth_emissions ("
                    " empreinte TEXT PRIMARY KEY, client_id TEXT NOT NULL, portees TEXT NOT NULL,"
                    " emis_us INTEGER NOT NULL)");
    // The handlers each hold a share of this one state, which lives as long as they do. It refers
    // to s without owning it, so the services must outlive the routes.
    auto etat = std::make_shared<Etat>(Etat{s, {}, {}});

    routeur.ajouter(
        "GET", "/oauth/autoriser/", [etat](Requete& r) { return autoriser_get(*etat, requete_de(r)); }, true);
    routeur.ajouter(
        "POST", "/oauth/autoriser/", [etat](Requete& r) { return autoriser_post(*etat, corps_de(r), r.adresse); }, true,
        false);  // takes the lock itself, around the password's derivation

    routeur.ajouter(
        "POST", "/oauth/jeton/",
        [etat](Requete& requete) {
            // Runs before the code lookup, which does not check the expiry itself.
            etat->purger();
            const Champs r = corps_de(requete);
            if (champ(r, "client_id") != CLIENT_BUREAU)
                return refus_oauth(401, "invalid_client", "Ce client n'est pas connu de l'établissement.");
            const std::string genre = champ(r, "grant_type");
            if (genre == "authorization_code") return jeton_par_code(*etat, r);
            if (genre == "refresh_token") return jeton_par_rafraichissement(*etat, r);
            return refus_oauth(400, "unsupported_grant_type", "Ce type d'autorisation n'est pas servi.");
        },
        true);

    routeur.ajouter(
        "POST", "/oauth/revoquer/",
        [etat](Requete& requete) {
            const Champs r = corps_de(requete);
            const std::string jeton = champ(r, "token");
            if (jeton.empty()) return refus_oauth(400, "invalid_request", "Le jeton à révoquer manque.");
            // Only a refresh token issued to this very client is revoked; any other token is
            // answered the same way, so that the answer tells nothing (RFC 7009, 2.2).
            if (const auto emis = etat->emission(jeton); emis && emis->first == champ(r, "client_id"))
                etat->s.acces.revoquer(jeton);
            // An empty object with status 200 whether or not a token was revoked.
            return reponse_jeton(200, Json::object());
        },
        true);
}

}  // namespace instance::oauth
