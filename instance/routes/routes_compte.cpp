#include "routes/routes.h"

#include "donnees/bureau.h"
#include "donnees/lignes.h"
#include "serveur/tentatives.h"

namespace instance {

namespace {

Json liste(const std::string& phrase) {
    return Json::array({phrase});
}

// A text field of a sign-in body; a refusal 400 when it is missing or not a text.
std::string exiger(const Json& corps, const char* cle, Json& champs) {
    const auto it = corps.find(cle);
    if (it == corps.end() || !it->is_string() || it->get<std::string>().empty()) {
        champs[cle] = liste("Ce champ est obligatoire.");
        return {};
    }
    return it->get<std::string>();
}

} // namespace

namespace routes {

void compte(Routeur& routeur, Services& s) {
    routeur.ajouter(
        "POST", "/auth/token/",
        [&s](Requete& requete) {
            const Json corps = requete.objet();
            Json champs = Json::object();
            const std::string identifiant = exiger(corps, "username", champs);
            const std::string mot_de_passe = exiger(corps, "password", champs);
            if (!champs.empty())
                throw refus::champs(std::move(champs));
            const auto paire =
                tentatives::connecter(s.tentatives, s.acces, s.verrou, identifiant, mot_de_passe, requete.adresse);
            if (!paire)
                throw refus::simple(401, "Identifiant ou mot de passe incorrect.");
            return Reponse::json(200, *paire);
        },
        true, false); // the password's derivation runs outside the lock, which it takes for the base

    routeur.ajouter(
        "POST", "/auth/token/refresh/",
        [&s](Requete& requete) {
            const Json corps = requete.objet();
            Json champs = Json::object();
            const std::string jeton = exiger(corps, "refresh", champs);
            if (!champs.empty())
                throw refus::champs(std::move(champs));
            const auto paire = s.acces.rafraichir(jeton);
            if (!paire) {
                Refus r = refus::simple(401, "Jeton de rafraîchissement inconnu, expiré, révoqué ou déjà utilisé.");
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
            if (!champs.empty())
                throw refus::champs(std::move(champs));
            s.acces.revoquer(jeton);
            return Reponse::json(200, Json::object());
        },
        true);

    routeur.ajouter("GET", "/moi/", [&s](Requete& requete) {
        const Json p = s.acces.profil(requete.compte->identifiant).value_or(Json::object());
        Json ecoles = Json::array();
        for (const std::string& id : requete.compte->ecoles)
            if (const auto e = s.lignes.lire("ecoles", id))
                ecoles.push_back(Json{{"id", id}, {"nom", e->value("nom", "")}});
        const auto valeur = [&](const char* cle, Json defaut) {
            const auto it = p.find(cle);
            return it == p.end() ? defaut : *it;
        };
        return Reponse::json(200, Json{{"utilisateur", valeur("utilisateur", Json::object())},
                                       {"enseignant", valeur("enseignant", nullptr)},
                                       {"ecoles", ecoles},
                                       {"choix_ecole", ecoles.size() > 1},
                                       {"acces_total", valeur("acces_total", false)},
                                       {"navigation", bureau::navigation_ouverte(*requete.compte, valeur("navigation", Json::array()))},
                                       {"droits_effectifs", valeur("droits_effectifs", nullptr)}});
    });
}

} // namespace routes

} // namespace instance
