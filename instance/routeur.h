// Requests, answers and refusals of the instance, and the table that sends each request under
// /api/v1 to its handler. Each group of addresses registers its own routes (discovery,
// sign-in, generic resources, receipt books...), so that a new group is one more file.
#pragma once

#include "erreurs.h"
#include "json.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace instance {

struct Compte;

struct Requete {
    std::string methode;                                     // upper case
    std::string chemin;                                      // under /api/v1, beginning with "/"
    std::map<std::string, std::string, std::less<>> params;  // the query, decoded
    std::map<std::string, std::string, std::less<>> entetes; // names in lower case
    std::string corps;
    std::string origine; // "http://host:port", for the absolute addresses of `next`
    std::string cible;   // the request target as sent (path and query, still encoded)
    // Filled by the router: the named segments of the route ({nom}, {id}) and the signed-in account.
    std::map<std::string, std::string, std::less<>> segments;
    const Compte* compte = nullptr;

    std::string entete(std::string_view nom) const;
    std::string param(std::string_view nom) const;
    std::string segment(std::string_view nom) const;
    // The body as a JSON object; a refusal 400 (with `champs`) when it is not one.
    Json objet() const;
    // The body as JSON when it is one, an empty object when it is empty or not JSON.
    Json objet_ou_vide() const;
};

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
};

namespace refus {

// A refusal whose `detail` and `message` are `phrase`, with `champs` when given.
Refus simple(int statut, const std::string& phrase, Json champs = nullptr);
// 400 for fields at fault: {field: [sentences]}.
Refus champs(Json champs);
// 401: no access token, or one that is unknown, spent or expired.
Refus non_connecte();

} // namespace refus

struct Route {
    std::string methode;
    std::vector<std::string> segments; // "{nom}" names a variable segment
    std::function<Reponse(Requete&)> gestionnaire;
    bool publique = false;   // no access token needed
    bool sous_verrou = true; // runs under the instance's lock (a stream takes it itself)
};

class Routeur {
public:
    // `motif` such as "/ressources/{nom}/{id}/"; the final slash of a request is optional.
    void ajouter(std::string methode, std::string_view motif, std::function<Reponse(Requete&)> gestionnaire,
                 bool publique = false, bool sous_verrou = true);

    // The route of a request, its segments filled in; nullptr with the refusal to answer (404
    // for an unknown address, 405 for a known address and another method).
    const Route* trouver(Requete& requete, std::optional<Reponse>& refus) const;

private:
    std::vector<Route> routes_;
};

// The segments of a path, empty ones dropped.
std::vector<std::string> decouper_chemin(std::string_view chemin);

} // namespace instance
