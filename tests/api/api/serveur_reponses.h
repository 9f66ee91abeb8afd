// CTest label: connexion
// A local server whose answers a test sets per path (status, body, type) while it runs.
#pragma once

#include "soutien/serveur_local.h"

#include <map>
#include <mutex>
#include <string>

// Answers GET and POST requests from a table keyed by method and path, which a test fills or
// changes through poser while the server runs; one lock covers both sides, and a key not in the
// table gets a 404.
struct ReponseFixee {
    int statut = 200;
    std::string corps;
    std::string type = "application/json";
};

class ServeurReponses {
public:
    ServeurReponses() {
        const auto servir = [this](const httplib::Request& q, httplib::Response& r) {
            std::lock_guard v(garde_);
            // The path excludes the query string, so one entry answers whatever the parameters.
            const auto it = reponses_.find(q.method + " " + q.path);
            if (it == reponses_.end()) {
                r.status = 404;
                r.set_content("{\"detail\":\"Introuvable.\"}", "application/json");
                return;
            }
            r.status = it->second.statut;
            if (!it->second.corps.empty()) r.set_content(it->second.corps, it->second.type.c_str());
        };
        s.serveur.Get(".*", servir);
        s.serveur.Post(".*", servir);
        s.demarrer();
    }
    // `cle` is "<METHOD> <path>".
    void poser(const std::string& cle, ReponseFixee reponse) {
        std::lock_guard v(garde_);
        // Setting a key again replaces its answer for later requests.
        reponses_[cle] = std::move(reponse);
    }

    soutien::ServeurLocal s;

private:
    std::mutex garde_;
    std::map<std::string, ReponseFixee> reponses_;
};
