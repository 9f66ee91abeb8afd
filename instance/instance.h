// The demo instance as a whole: its base (created and seeded when new), its stores, its routes,
// the fault switches, and the HTTP server on 127.0.0.1.
#pragma once

#include "donnees/carnets.h"
#include "donnees/lignes.h"
#include "donnees/schema.h"
#include "donnees/services.h"
#include "serveur/acces.h"
#include "serveur/base_sqlite.h"
#include "serveur/options.h"
#include "serveur/pannes.h"
#include "serveur/routeur.h"
#include "serveur/temps.h"
#include "serveur/tentatives.h"

#include "socle/horloge.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace instance::reseau {
class Serveur;
}  // namespace instance::reseau

namespace instance {

class Instance {
public:
    explicit Instance(Options options, const horloge::Horloge& horloge = horloge::systeme());
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // Opens the base (a new one is created and seeded) and binds the port. Throws Erreur.
    void preparer();
    // The port listened to (known after `preparer`).
    int port() const { return port_; }
    // Serves until `arreter` (blocks the calling thread).
    void servir();
    // Stops serving; may be called from any thread.
    void arreter();

    // For tests in the same process: `preparer`, then `servir` on a thread of its own.
    void demarrer();

    Temps& temps() { return temps_; }
    Perturbateur& perturbateur() { return perturbateur_; }
    // Runs `f` under the instance's lock, with its services.
    template <class F> auto sous_verrou(F&& f) {
        std::lock_guard<std::mutex> g(verrou_);
        return f(*services_);
    }

private:
    // Once a request's head is read, before its body: its `Host` is the instance's own and the
    // body it announces fits its route. False with the refusal in `res` otherwise.
    bool avant(const httplib::Request& req, httplib::Response& res);
    // The route of a request under /api/v1 or /oauth/ (nullptr: none).
    const Route* route_de(const httplib::Request& req) const;
    // The largest body the request's route reads.
    std::size_t plafond(const httplib::Request& req) const;
    // "http://<name>:<port>" of the instance, under the name of its own address the request's
    // `Host` gives (127.0.0.1 or localhost); nullopt for any other `Host`.
    std::optional<std::string> origine(const httplib::Request& req) const;
    void traiter(const httplib::Request& req, std::string corps, httplib::Response& res);
    // A request under `prefixe` ("/api/v1" or the OAuth pages' ""), answered by `routeur`.
    void api(const httplib::Request& req, std::string corps, httplib::Response& res, const Routeur& routeur,
             std::size_t prefixe);
    void pilotage(const httplib::Request& req, const std::string& corps, httplib::Response& res);
    Reponse repondre(Requete& requete, const Routeur& routeur);
    // Opens a base file and builds the stores and services on it.
    void brancher(const std::string& chemin, bool provisoire = false);
    void debrancher();
    void creer_les_tables(bool index = true);
    // Fills the base it is plugged on (inside a transaction of the caller).
    void semer();
    // A new base is seeded in a file of its own, quickly and without a journal, then put in
    // place in one rename: a cut leaves no half-made base.
    void creer_la_base();

    Options options_;
    Temps temps_;
    Perturbateur perturbateur_;
    Tentatives tentatives_;
    std::unique_ptr<Base> base_;
    std::unique_ptr<Lignes> lignes_;
    std::unique_ptr<Acces> acces_;
    std::unique_ptr<Carnets> carnets_;
    std::unique_ptr<Services> services_;
    Routeur routeur_;
    Routeur routeur_oauth_;  // /oauth/..., outside /api/v1
    std::unique_ptr<reseau::Serveur> serveur_;
    std::mutex verrou_;
    int port_ = 0;
    std::thread fil_;
    std::mutex verrou_attente_;
    std::condition_variable attente_;
    bool arret_ = false;
    std::atomic<int> en_cours_{0};       // API requests being answered (the health address tells it)
    std::atomic<long long> servies_{0};  // API requests received since the start (told there too)
};

}  // namespace instance
