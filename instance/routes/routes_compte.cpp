/*
 * Registers the HTTP handlers for signing in, refreshing and revoking tokens, and for a signed-in
 * account's password, contact details, devices and profile. Helpers in the anonymous namespace
 * read and check body fields, gathering French sentences per field in a `champs` object; a handler
 * throws a refusal when that object is not empty, before it changes the account. The handlers
 * share one `Services`: `s.acces` for accounts and sign-ins, `s.tentatives` for the brake on wrong
 * passwords, `s.verrou` for the lock. The two routes that handle passwords register with `false`
 * as their second flag and lock `s.verrou` themselves for short stretches, so none of their
 * callees that lock it may be called while it is held.
 */
#include "routes/routes.h"

#include "donnees/bureau.h"
#include "donnees/lignes.h"
#include "serveur/temps.h"
#include "serveur/tentatives.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace instance {

namespace {

// Wraps one sentence in an array, because a refused field maps to a list of sentences even when
// there is only one.
Json liste(const std::string& phrase) { return Json::array({phrase}); }

// A text field of a sign-in body; a refusal 400 when it is missing or not a text.
std::string exiger(const Json& corps, const char* cle, Json& champs) {
    const auto it = corps.find(cle);
    // An empty text is refused like a missing one. The type is tested before `get`, which would
    // throw on a number or an object.
    if (it == corps.end() || !it->is_string() || it->get<std::string>().empty()) {
        champs[cle] = liste("Ce champ est obligatoire.");
        // The empty return is only a placeholder: callers test `champs`, which lets them read
        // several fields and report all the refusals together.
        return {};
    }
    return it->get<std::string>();
}

// A text field of an account page's body: "" when absent; a refusal of the field when it is not
// a text.
std::string texte_du_champ(const Json& corps, const char* cle, Json& champs) {
    const auto it = corps.find(cle);
    // A JSON null counts as absent, so it yields "" without a refusal.
    if (it == corps.end() || it->is_null()) return {};
    if (!it->is_string()) {
        champs[cle] = liste("Ce champ doit être un texte.");
        return {};
    }
    return it->get<std::string>();
}

// Characters of a UTF-8 text (its bytes that do not continue a character).
std::size_t caracteres(const std::string& texte) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives 0x80 for them
    // alone. "é" is C3 A9: C3 is counted, A9 is not, giving one character.
    return static_cast<std::size_t>(std::count_if(
        texte.begin(), texte.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// What the school asks of a new password, one sentence per rule it breaks.
Json regles_du_mot_de_passe(const std::string& nouveau, const std::string& ancien) {
    // The rules are tested independently, so one password can collect several sentences: "abc"
    // breaks both the length rule and the digit rule. An empty array means the password is
    // accepted.
    Json fautes = Json::array();
    if (caracteres(nouveau) < 8) fautes.push_back("Le nouveau mot de passe doit compter au moins 8 caractères.");
    const bool lettre = std::any_of(nouveau.begin(), nouveau.end(), [](char c) {
        // Bytes of 0x80 and above belong to non-ASCII characters and count as letters, so
        // "éééé1234" passes with 8 characters in 12 bytes. The cast matters because `isalpha` is
        // undefined for negative values.
        return std::isalpha(static_cast<unsigned char>(c)) || (static_cast<unsigned char>(c) & 0x80);
    });
    const bool chiffre = std::any_of(nouveau.begin(), nouveau.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!lettre || !chiffre) fautes.push_back("Il doit mêler des lettres et au moins un chiffre.");
    if (nouveau == ancien) fautes.push_back("Il doit différer du mot de passe actuel.");
    return fautes;
}

// A telephone number: digits, spaces, dots, hyphens, brackets and one leading "+", 6 to 15 digits.
bool telephone_valable(const std::string& t) {
    int chiffres = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9')
            ++chiffres;
        else if (c == '+' ? i != 0 : std::string_view(" .-()").find(c) == std::string_view::npos)
            return false;
    }
    // Only digits count towards the range: "+33 1 23 45 67 89" holds 11 and passes, while "12-34"
    // holds 4 and fails.
    return chiffres >= 6 && chiffres <= 15;
}

// An e-mail address: one "@" between a local part and a domain holding a dot, no blank, at most
// 254 bytes.
bool email_valable(const std::string& e) {
    if (e.size() > 254 || e.find_first_of(" \t\r\n") != std::string::npos) return false;
    const std::size_t a = e.find('@');
    if (a == 0 || a == std::string::npos || e.find('@', a + 1) != std::string::npos) return false;
    const std::size_t point = e.find('.', a + 2);
    return point != std::string::npos && point + 1 < e.size();
}

// The access token a request carries.
std::string jeton_de(const Requete& requete) {
    const std::string a = requete.entete("authorization");
    // The scheme and its space take 7 characters, so the token starts at offset 7. A header with
    // nothing after them, another scheme or another casing gives an empty text.
    return a.size() > 7 && (a.compare(0, 7, "Bearer ") == 0 || a.compare(0, 7, "bearer ") == 0) ? a.substr(7)
                                                                                                : std::string();
}

// The application a sign-in comes from, as its client names itself ("bureau 0.26.0").
std::string application_de(const Requete& requete) {
    std::string nom = requete.entete("x-client");
    const std::string version = requete.entete("x-client-version");
    // The separating space is added only when a name precedes it, so a version sent alone stands
    // without a leading blank.
    if (!version.empty()) nom += (nom.empty() ? "" : " ") + version;
    return nom.substr(0, 120);
}

// The account's live sign-ins, the caller's marked.
Json liste_des_appareils(Services& s, const Requete& requete) {
    // The caller's own sign-in is found from the access token of this very request, then compared
    // by family with each entry below.
    const std::string celui_ci = s.acces.famille_de_l_acces(jeton_de(requete));
    Json liste = Json::array();
    for (const Acces::Appareil& a : s.acces.appareils(requete.compte->identifiant)) {
        Json entree = {{"id", a.famille}};
        // The key is left out, not sent empty, when the sign-in has no application name.
        if (!a.application.empty()) entree["application"] = a.application;
        entree["derniere_activite"] = temps::texte(a.activite_us);
        entree["celui_ci"] = a.famille == celui_ci;
        liste.push_back(std::move(entree));
    }
    return Json{{"appareils", std::move(liste)}};
}

}  // namespace

namespace routes {

// The handlers capture `s` by reference, so the services must outlive the router that keeps them.
void compte(Routeur& routeur, Services& s) {
    routeur.ajouter(
        "POST", "/auth/token/",
        [&s](Requete& requete) {
            const Json corps = requete.objet();
            Json champs = Json::object();
            const std::string identifiant = exiger(corps, "username", champs);
            const std::string mot_de_passe = exiger(corps, "password", champs);
            if (!champs.empty()) throw refus::champs(std::move(champs));
            const auto paire =
                tentatives::connecter(s.tentatives, s.acces, s.verrou, identifiant, mot_de_passe, requete.adresse);
            if (!paire) throw refus::simple(401, "Identifiant ou mot de passe incorrect.");
            {
                std::lock_guard<std::mutex> g(s.verrou);
                // The new refresh token identifies the sign-in just opened, which is how the
                // application's name gets attached to it. This has to follow a successful
                // `connecter`, and it needs its own lock because the route runs without one.
                s.acces.nommer_appareil(paire->value("refresh", ""), application_de(requete));
            }
            return Reponse::json(200, *paire);
        },
        true, false);  // the password's derivation runs outside the lock, which it takes for the base

    routeur.ajouter(
        "POST", "/auth/token/refresh/",
        [&s](Requete& requete) {
            const Json corps = requete.objet();
            Json champs = Json::object();
            const std::string jeton = exiger(corps, "refresh", champs);
            if (!champs.empty()) throw refus::champs(std::move(champs));
            const auto paire = s.acces.rafraichir(jeton);
            if (!paire) {
                Refus r = refus::simple(401, "Jeton de rafraîchissement inconnu, expiré, révoqué ou déjà utilisé.");
                // Adds a fixed code beside the sentence, so a client can recognise this refusal
                // without comparing French text.
                r.corps["code"] = "token_not_valid";
                throw r;
            }
            return Reponse::json(200, *paire);
        },
        true);

    routeur.ajouter(
        "POST", "/auth/token/revoquer/",
        [&s](Requete& requete) {
            const Json corps = requete.objet();
            Json champs = Json::object();
            const std::string jeton = exiger(corps, "refresh", champs);
            if (!champs.empty()) throw refus::champs(std::move(champs));
            // No result is looked at: once the field is present, the answer is 200 with an empty
            // object.
            s.acces.revoquer(jeton);
            return Reponse::json(200, Json::object());
        },
        true);

    // The account pages' refusals are the bare map of fields to sentences, without `detail`.
    // The account's password: the current one checked (through the sign-in brake, since a wrong
    // one is a guess), the new one held to the school's rules, each field refused on its own.
    routeur.ajouter(
        "POST", "/moi/mot-de-passe/",
        [&s](Requete& requete) {
            const Json corps = requete.objet();
            const std::string identifiant = requete.compte->identifiant;
            Json champs = Json::object();
            const std::string ancien = exiger(corps, "ancien", champs);
            const std::string nouveau = exiger(corps, "nouveau", champs);
            // The move happens only on the throwing path, so below this line `champs` is still a
            // valid empty object, ready for the second round of checks.
            if (!champs.empty()) throw Refus(400, std::move(champs));
            // The wait is checked before the password is verified, so an account or address being
            // held back gets no answer about its guess.
            if (const auto attente = s.tentatives.attente(identifiant, requete.adresse))
                throw refus::trop_d_essais(*attente);
            std::optional<Acces::Empreinte> empreinte;
            {
                std::lock_guard<std::mutex> g(s.verrou);
                // The stored fingerprint is copied out under the lock, so that the slow
                // verification can run after its release.
                empreinte = s.acces.empreinte_du_compte(identifiant);
            }
            if (!Acces::verifier(empreinte, ancien)) {
                s.tentatives.echec(identifiant, requete.adresse);
                champs["ancien"] = liste("Le mot de passe actuel est incorrect.");
            }
            // The new password is judged even when the current one was wrong, so both fields can
            // be refused in one answer. A correct current password with a refused new one records
            // neither a failure nor a success.
            const Json fautes = regles_du_mot_de_passe(nouveau, ancien);
            if (!fautes.empty()) champs["nouveau"] = fautes;
            if (!champs.empty()) throw Refus(400, std::move(champs));
            const Acces::Empreinte nouvelle = Acces::empreinte_de(nouveau);
            {
                std::lock_guard<std::mutex> g(s.verrou);
                // A false result means nothing was stored, and it is answered as not signed in.
                // The throw releases the lock through the guard, and the success below is then not
                // recorded.
                if (!s.acces.poser_empreinte(identifiant, nouvelle)) throw refus::non_connecte();
            }
            s.tentatives.succes(identifiant, requete.adresse);
            return Reponse::json(200, Json{{"detail", "Mot de passe changé."}});
        },
        false, false, CORPS_PUBLIC_MAX);  // both derivations run outside the lock, which it takes for the base

    // The account's contact details, read back in `/moi/`'s `utilisateur`; empty texts clear them.
    routeur.ajouter(
        "POST", "/moi/coordonnees/",
        [&s](Requete& requete) {
            const Json corps = requete.objet();
            Json champs = Json::object();
            const std::string telephone = texte_du_champ(corps, "telephone", champs);
            const std::string email = texte_du_champ(corps, "email", champs);
            // An empty text skips the format check, which is what lets it clear the detail. An
            // absent field also reads as "", so a body holding only `email` clears the telephone.
            if (!telephone.empty() && !champs.contains("telephone") && !telephone_valable(telephone))
                champs["telephone"] =
                    liste("Numéro de téléphone invalide : des chiffres (6 à 15), des espaces et un « + » "
                          "en tête seulement.");
            if (!email.empty() && !champs.contains("email") && !email_valable(email))
                champs["email"] = liste("Adresse e-mail invalide.");
            if (!champs.empty()) throw Refus(400, std::move(champs));
            Json profil = s.acces.profil(requete.compte->identifiant).value_or(Json::object());
            // Indexing by key throws on a JSON text or array, so anything but an object is
            // replaced first. The rest of the profile is kept, since it is written back whole.
            if (!profil.contains("utilisateur") || !profil["utilisateur"].is_object())
                profil["utilisateur"] = Json::object();
            profil["utilisateur"]["telephone"] = telephone;
            profil["utilisateur"]["email"] = email;
            if (!s.acces.poser_profil(requete.compte->identifiant, profil)) throw refus::non_connecte();
            return Reponse::json(200, Json{{"telephone", telephone}, {"email", email}});
        },
        false, true, CORPS_PUBLIC_MAX);

    // The account's sign-ins, one per workstation or phone; one of them, or all, closed.
    routeur.ajouter("GET", "/moi/appareils/",
                    [&s](Requete& requete) { return Reponse::json(200, liste_des_appareils(s, requete)); });
    routeur.ajouter("DELETE", "/moi/appareils/", [&s](Requete& requete) {
        const std::string& compte = requete.compte->identifiant;
        if (requete.param("tous") == "1") {
            // An empty family asks `fermer` to close all the account's sign-ins.
            s.acces.fermer(compte, std::string());
            return Reponse::json(200, Json{{"appareils", Json::array()}});
        }
        const auto it = requete.params.find("appareil");
        if (it == requete.params.end())
            throw refus::simple(400, "Précisez l'appareil à retirer (appareil=…) ou tous=1.");
        const std::string famille = it->second;
        const auto& vivants = s.acces.appareils(compte);
        // The empty family must be stopped here, because passed on to `fermer` it would close
        // everything. Looking only among this account's own sign-ins also gives a 404 for a family
        // that belongs to another account.
        if (famille.empty() || std::none_of(vivants.begin(), vivants.end(),
                                            [&](const Acces::Appareil& a) { return a.famille == famille; }))
            throw refus::simple(404, "Aucun appareil « " + famille.substr(0, 80) + " » n'est connecté à ce compte.");
        s.acces.fermer(compte, famille);
        // The list is read again after the closing, so the answer shows what remains.
        return Reponse::json(200, liste_des_appareils(s, requete));
    });

    routeur.ajouter("GET", "/moi/", [&s](Requete& requete) {
        const Json p = s.acces.profil(requete.compte->identifiant).value_or(Json::object());
        Json ecoles = Json::array();
        for (const std::string& id : requete.compte->ecoles)
            if (const auto e = s.lignes.lire("ecoles", id))
                ecoles.push_back(Json{{"id", id}, {"nom", e->value("nom", "")}});
        // The default replaces only an absent key; a null stored in the profile is returned as it
        // is.
        const auto valeur = [&](const char* cle, Json defaut) {
            const auto it = p.find(cle);
            return it == p.end() ? defaut : *it;
        };
        return Reponse::json(
            200, Json{{"utilisateur", valeur("utilisateur", Json::object())},
                      {"enseignant", valeur("enseignant", nullptr)},
                      {"ecoles", ecoles},
                      {"choix_ecole", ecoles.size() > 1},
                      {"acces_total", valeur("acces_total", false)},
                      {"navigation", bureau::navigation_ouverte(*requete.compte, valeur("navigation", Json::array()))},
                      {"droits_effectifs", valeur("droits_effectifs", nullptr)}});
    });
}

}  // namespace routes

}  // namespace instance
