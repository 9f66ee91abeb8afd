/*
 * Turns a request into a matched route and readable JSON, and builds the answers and refusals sent
 * back. The path is cut into decoded segments and tried against the routes in their order of
 * registration; the first one that fits both path and method fills the request's named segments.
 * Body text is measured before it is parsed, and the outcome is kept in the request, so that the
 * two readers of the body share one parse.
 */
#include "serveur/routeur.h"

#include "socle/mesure_json.h"

#include <algorithm>

namespace instance {

namespace {

Json liste(const std::string& phrase) { return Json::array({phrase}); }

}  // namespace

// Absent and empty give the same empty string. The lookup is exact, so `nom` must be in lower
// case, as the keys are.
std::string Requete::entete(std::string_view nom) const {
    const auto it = entetes.find(nom);
    return it == entetes.end() ? std::string() : it->second;
}

std::string Requete::param(std::string_view nom) const {
    const auto it = params.find(nom);
    return it == params.end() ? std::string() : it->second;
}

std::string Requete::segment(std::string_view nom) const {
    const auto it = segments.find(nom);
    return it == segments.end() ? std::string() : it->second;
}

// Settles `lu_` on the first call and leaves at once on later ones: a change to `corps` after that
// is not seen.
void Requete::lire_corps() {
    if (lu_ != Lu::non) return;
    const std::size_t debut = corps.find_first_not_of(" \t\r\n");
    if (debut == std::string::npos) {
        lu_ = Lu::illisible;
        return;
    }
    const json::Mesure m = json::mesurer(corps);
    if (m.profondeur > PROFONDEUR_MAX) {
        lu_ = Lu::trop_profond;
        return;
    }
    // Checked before parsing, so that the tree of a refused body is never built. A body of 80
    // bytes may hold 10000 + 80 / 8 = 10010 values.
    if (m.valeurs > VALEURS_MAX_FIXES + corps.size() / VALEUR_PAR_OCTETS) {
        lu_ = Lu::trop_de_valeurs;
        return;
    }
    auto valeur = json::lire(corps);
    if (!valeur) {
        lu_ = Lu::illisible;
        return;
    }
    valeur_ = std::make_shared<const Json>(std::move(*valeur));
    lu_ = Lu::json;
}

// Each state other than `json` throws before `valeur_` is dereferenced, since it is set for that
// state alone. The caller gets its own copy of the object.
Json Requete::objet() const {
    if (lu_ == Lu::non) const_cast<Requete*>(this)->lire_corps();
    if (lu_ == Lu::trop_profond)
        throw refus::simple(400, "Le corps de la requête est imbriqué trop profondément.",
                            Json{{"corps", liste("Un objet JSON d'au plus 64 niveaux est attendu.")}});
    if (lu_ == Lu::trop_de_valeurs)
        throw refus::simple(413, "Le corps de la requête compte trop de valeurs pour sa taille.",
                            Json{{"corps", liste("Un objet JSON de taille raisonnable est attendu.")}});
    if (lu_ != Lu::json)
        throw refus::simple(400, "Le corps de la requête n'est pas du JSON valide.",
                            Json{{"corps", liste("Un objet JSON est attendu.")}});
    if (!valeur_->is_object())
        throw refus::simple(400, "Le corps de la requête doit être un objet JSON.",
                            Json{{"corps", liste("Un objet JSON est attendu.")}});
    return *valeur_;
}

// Unlike `objet`, this never refuses for what the body holds: one too deep, with too many values,
// or holding an array also gives an empty object.
Json Requete::objet_ou_vide() const {
    if (lu_ == Lu::non) const_cast<Requete*>(this)->lire_corps();
    return lu_ == Lu::json && valeur_->is_object() ? *valeur_ : Json::object();
}

Reponse Reponse::json(int statut, const Json& valeur) {
    Reponse r;
    r.statut = statut;
    r.corps = json::compact(valeur);
    return r;
}

Reponse Reponse::vide(int statut) {
    Reponse r;
    r.statut = statut;
    // Without this, the default "application/json" would describe a body that does not exist.
    r.type.clear();
    return r;
}

// The base is initialised before the members, so `detail` is read from `c` before `corps` takes
// its content by move.
Refus::Refus(int s, Json c)
    : Erreur(c.is_object() ? json::chaine(c.value("detail", Json())) : QString()),
      statut(s),
      corps(std::move(c)) {}

namespace refus {

Refus simple(int statut, const std::string& phrase, Json champs) {
    Json corps = {{"detail", phrase}, {"message", phrase}};
    if (!champs.is_null()) corps["champs"] = std::move(champs);
    return Refus(statut, std::move(corps));
}

Refus champs(Json champs) { return simple(400, "Des champs sont à corriger.", std::move(champs)); }

Refus non_connecte() {
    Json corps = {{"detail", "Connexion requise : jeton d'accès absent, inconnu ou expiré."},
                  {"message", "Connexion requise : jeton d'accès absent, inconnu ou expiré."},
                  {"code", "token_not_valid"}};
    return Refus(401, std::move(corps));
}

}  // namespace refus

// "/a//b/" gives "a" and "b": a segment is kept only when it has at least one character, which
// also makes the final slash optional.
std::vector<std::string> decouper_chemin(std::string_view chemin) {
    std::vector<std::string> morceaux;
    std::size_t i = 0;
    while (i <= chemin.size()) {
        const std::size_t j = chemin.find('/', i);
        const std::size_t fin = j == std::string_view::npos ? chemin.size() : j;
        if (fin > i) morceaux.emplace_back(chemin.substr(i, fin - i));
        if (j == std::string_view::npos) break;
        i = j + 1;
    }
    return morceaux;
}

// Order matters: of two routes with the same method that fit the same path, the one added first is
// served, so a fixed segment must be registered before a variable one.
void Routeur::ajouter(std::string methode, std::string_view motif, std::function<Reponse(Requete&)> gestionnaire,
                      bool publique, bool sous_verrou, std::size_t corps_max) {
    routes_.push_back(
        Route{std::move(methode), decouper_chemin(motif), std::move(gestionnaire), publique, sous_verrou, corps_max});
}

namespace {

std::string decoder_pourcents(std::string_view t) {
    const auto chiffre = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    std::string r;
    for (std::size_t i = 0; i < t.size(); ++i) {
        // A "%" without two hexadecimal digits after it is kept as it is. Decoding is a single
        // pass: "%252F" becomes "%2F", not "/".
        if (t[i] == '%' && i + 2 < t.size() && chiffre(t[i + 1]) >= 0 && chiffre(t[i + 2]) >= 0) {
            r.push_back(static_cast<char>(chiffre(t[i + 1]) * 16 + chiffre(t[i + 2])));
            i += 2;
        } else {
            r.push_back(t[i]);
        }
    }
    return r;
}

// The segments of a request's path as they were sent, each decoded: an identifier that holds an
// encoded "/" stays one segment instead of changing the address. The router's prefix (which holds
// no encoded character) is left out, as it is of `chemin`.
std::vector<std::string> morceaux_de(const Requete& requete) {
    std::vector<std::string> decodes = decouper_chemin(requete.chemin);
    const std::string_view brut = std::string_view(requete.cible).substr(0, requete.cible.find_first_of("?#"));
    if (brut.find('%') == std::string_view::npos) return decodes;
    std::vector<std::string> bruts;
    std::size_t total = 0;
    // Each raw segment counts for the pieces its decoded text makes, to compare with those of
    // `chemin`. With the target "/api/v1/x/a%2Fb" and the path "/x/a/b", the total is 1 + 1 + 1 +
    // 2 = 5 against 3, so the prefix is 2 pieces and the result is "x" and "a/b".
    for (const std::string& b : decouper_chemin(brut)) {
        bruts.push_back(decoder_pourcents(b));
        total += std::max<std::size_t>(1, decouper_chemin(bruts.back()).size());
    }
    // The subtraction below is unsigned and would wrap round if the target had fewer pieces than
    // the path.
    if (total < decodes.size()) return decodes;
    std::size_t prefixe = total - decodes.size(), vus = 0, k = 0;
    for (; k < bruts.size() && vus < prefixe; ++k) vus += std::max<std::size_t>(1, decouper_chemin(bruts[k]).size());
    // The prefix must end exactly between two raw segments; otherwise the pieces of `chemin` are
    // used.
    if (vus != prefixe) return decodes;
    return std::vector<std::string>(bruts.begin() + static_cast<std::ptrdiff_t>(k), bruts.end());
}

}  // namespace

// On success `refus` is left alone; on failure `requete.segments` is.
const Route* Routeur::trouver(Requete& requete, std::optional<Reponse>& refus) const {
    const std::vector<std::string> morceaux = morceaux_de(requete);
    bool adresse_connue = false;
    for (const Route& r : routes_) {
        if (r.segments.size() != morceaux.size()) continue;
        std::map<std::string, std::string, std::less<>> variables;
        bool ok = true;
        for (std::size_t i = 0; i < morceaux.size() && ok; ++i) {
            const std::string& s = r.segments[i];
            // The segment "{id}" against "42" stores "42" under "id". A bare "{}" is too short to
            // name anything and is compared as plain text.
            if (s.size() > 2 && s.front() == '{' && s.back() == '}')
                variables[s.substr(1, s.size() - 2)] = morceaux[i];
            else
                ok = s == morceaux[i];
        }
        if (!ok) continue;
        adresse_connue = true;
        // The search goes on, because a later route may have the same path with the right method;
        // `adresse_connue` remembers the match for the 405.
        if (r.methode != requete.methode) continue;
        requete.segments = std::move(variables);
        return &r;
    }
    // The parameter `refus` does not hide the namespace in `refus::simple`: a name before "::" is
    // looked up among namespaces and types, not variables.
    if (adresse_connue)
        refus =
            Reponse::json(405, refus::simple(405, "La méthode " + requete.methode + " n'est pas permise ici.").corps);
    else
        refus = Reponse::json(404, refus::simple(404, "Adresse inconnue de l'instance : " + requete.chemin).corps);
    return nullptr;
}

}  // namespace instance
