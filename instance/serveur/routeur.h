// Requests, answers and refusals of the instance, and the table that sends each request under
// /api/v1 to its handler. Each group of addresses registers its own routes (discovery,
// sign-in, generic resources, receipt books...), so that a new group is one more file.
#pragma once

#include "socle/erreurs.h"
#include "socle/json.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace instance {

struct Compte;

struct Requete {
    std::string methode;                                      // upper case
    std::string chemin;                                       // under /api/v1, beginning with "/"
    std::map<std::string, std::string, std::less<>> params;   // the query, decoded
    std::map<std::string, std::string, std::less<>> entetes;  // names in lower case
    std::string corps;
    std::string origine;  // "http://host:port", for the absolute addresses of `next` (the instance's own)
    std::string adresse;  // the client's IP address
    std::string cible;    // the request target as sent (path and query, still encoded)
    // Filled by the router: the named segments of the route ({nom}, {id}) and the signed-in account.
    std::map<std::string, std::string, std::less<>> segments;
    const Compte* compte = nullptr;

    std::string entete(std::string_view nom) const;
    std::string param(std::string_view nom) const;
    std::string segment(std::string_view nom) const;
    // The body as a JSON object; a refusal 400 (with `champs`) when it is not one, 413 when it
    // holds too many values for its size.
    Json objet() const;
    // The body as JSON when it is one, an empty object when it is empty or not JSON.
    Json objet_ou_vide() const;
    // Reads the body as JSON once, within bounds of depth and of values (so that no body costs
    // much more memory than its own size): done by the server outside the instance's lock, and
    // what `objet` and `objet_ou_vide` then give.
    void lire_corps();

private:
    enum class Lu { non, json, illisible, trop_profond, trop_de_valeurs };
    Lu lu_ = Lu::non;
    std::shared_ptr<const Json> valeur_;
};

// A body is parsed only with at most VALEURS_MAX_FIXES values, plus one per VALEUR_PAR_OCTETS
// bytes of its text, and at most PROFONDEUR_MAX levels deep.
inline constexpr std::size_t VALEURS_MAX_FIXES = 10000;
inline constexpr std::size_t VALEUR_PAR_OCTETS = 8;
inline constexpr int PROFONDEUR_MAX = 64;

// Bodies a route reads at most: a route without a token (sign-in, tokens, the OAuth forms) needs
// a few KiB; the others (writes of rows) up to CORPS_MAX.
inline constexpr std::size_t CORPS_PUBLIC_MAX = 8 * 1024;
inline constexpr std::size_t CORPS_MAX = 16u * 1024 * 1024;

struct Reponse {
    int statut = 200;
    std::string corps;
    std::string type = "application/json";
    std::vector<std::pair<std::string, std::string>> entetes;
    // A body written while it goes out (a line stream), instead of `corps`: called once the
    // status and headers are sent, outside the instance's lock (it takes the lock itself for each
    // step), with a writer of whole lines (each ending with "\n") that answers false once the
    // connection is gone. It returns false when the connection must drop before the body's end.
    using Ecrivain = std::function<bool(std::string_view)>;
    std::function<bool(const Ecrivain&)> flux;

    static Reponse json(int statut, const Json& valeur);
    static Reponse vide(int statut = 204);
};

// A refusal: the status and the JSON body the client reads (`detail`, `message`, `champs`).
class Refus : public Erreur {
public:
    Refus(int statut, Json corps);
    int statut;
    Json corps;
    std::vector<std::pair<std::string, std::string>> entetes;  // sent with the refusal
};

namespace refus {

// A refusal whose `detail` and `message` are `phrase`, with `champs` when given.
Refus simple(int statut, const std::string& phrase, Json champs = nullptr);
// 400 for fields at fault: {field: [sentences]}.
Refus champs(Json champs);
// 401: no access token, or one that is unknown, spent or expired.
Refus non_connecte();

}  // namespace refus

struct Route {
    std::string methode;
    std::vector<std::string> segments;  // "{nom}" names a variable segment
    std::function<Reponse(Requete&)> gestionnaire;
    bool publique = false;      // no access token needed
    bool sous_verrou = true;    // runs under the instance's lock (a stream takes it itself)
    std::size_t corps_max = 0;  // the largest body read (0: CORPS_PUBLIC_MAX when public, else CORPS_MAX)

    std::size_t plafond() const { return corps_max ? corps_max : publique ? CORPS_PUBLIC_MAX : CORPS_MAX; }
};

class Routeur {
public:
    // `motif` such as "/ressources/{nom}/{id}/"; the final slash of a request is optional.
    void ajouter(std::string methode, std::string_view motif, std::function<Reponse(Requete&)> gestionnaire,
                 bool publique = false, bool sous_verrou = true, std::size_t corps_max = 0);

    // The route of a request, its segments filled in; nullptr with the refusal to answer (404
    // for an unknown address, 405 for a known address and another method).
    const Route* trouver(Requete& requete, std::optional<Reponse>& refus) const;

    // Every route, in the order they were added.
    const std::vector<Route>& routes() const { return routes_; }

private:
    std::vector<Route> routes_;
};

// The segments of a path, empty ones dropped.
std::vector<std::string> decouper_chemin(std::string_view chemin);

}  // namespace instance
