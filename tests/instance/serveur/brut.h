// CTest label: instance_robuste
// HTTP by hand over loopback, for the tests of the instance under load and attack: requests that
// no well-behaved client sends (a head sent one byte at a time, a foreign Host, a body larger
// than announced), from any loopback address (127.0.0.x), with answers read within a time limit.
#pragma once

#include "socle/json.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brut {

using Horloge = std::chrono::steady_clock;

struct Reponse {
    int statut = 0;                              // 0: no whole answer
    std::map<std::string, std::string> entetes;  // names in lower case
    std::string corps;
    Json json;  // the body decoded, null when it is not JSON
    std::string entete(const std::string& nom) const;
};

// A TCP connection to 127.0.0.1:`port`, from the loopback address `source` when given.
class Connexion {
public:
    explicit Connexion(int port, const std::string& source = {});
    ~Connexion();
    Connexion(const Connexion&) = delete;
    Connexion& operator=(const Connexion&) = delete;

    bool ouverte() const { return fd_ >= 0; }
    // Sends everything; false when the connection is gone (closed or reset by the server).
    bool envoyer(std::string_view texte);
    // Whether bytes (or the end) can be read within `ms`.
    bool lisible(int ms) const;
    // One whole answer within `ms` (its body by Content-Length or chunks).
    Reponse lire(int ms);
    // Waits at most `ms` for the server to close the connection (end or reset), reading and
    // keeping what comes before (`recu`): true when it closed.
    bool attendre_fermeture(int ms);
    const std::string& recu() const { return tampon_; }

private:
    int fd_ = -1;
    std::string tampon_;
};

// The text of a request: `entetes` are whole lines ("Name: value\r\n"); a Host naming
// 127.0.0.1:`port` comes first unless `hote` is given ("-": none at all).
std::string requete(const std::string& methode, const std::string& chemin, int port, const std::string& corps = {},
                    const std::string& entetes = {}, const std::string& hote = {});

// One request on a new connection, its answer within `ms`.
Reponse demander(int port, const std::string& texte, const std::string& source = {}, int ms = 60000);

// A JSON body for a request.
std::string json_de(const Json& valeur);

// Milliseconds since `debut`.
double ms_depuis(Horloge::time_point debut);

// The median of a few timings.
double mediane(std::vector<double> valeurs);

}  // namespace brut
