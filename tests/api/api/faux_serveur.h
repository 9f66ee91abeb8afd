// CTest label: ecriture
// A server played by the test through the client's replacement transport: every request is
// kept (method, path under the root, decoded body), and the test decides each answer, or that
// no answer comes (HorsLigne).
#pragma once

#include "api/client.h"
#include "socle/erreurs.h"
#include "socle/json.h"

#include <functional>
#include <vector>

namespace ecriture_tests {

struct Recue {
    QString methode;
    QString chemin;  // under the API root, query included
    Json corps;      // null when there was none
};

inline const QString RACINE = QStringLiteral("http://127.0.0.1:9/api/v1");

class FauxServeur {
public:
    std::vector<Recue> recues;
    // The answer to a request (200 with an empty object by default).
    std::function<api::client::Reponse(const Recue&)> repondre = [](const Recue&) { return json(200, Json::object()); };

    static api::client::Reponse json(int statut, const Json& corps) {
        api::client::Reponse r;
        r.statut = statut;
        r.entetes = {{"Content-Type", "application/json"}};
        r.corps = json::octets(json::compact(corps));
        return r;
    }
    static api::client::Reponse brut(int statut, const QByteArray& corps) {
        api::client::Reponse r;
        r.statut = statut;
        r.corps = corps;
        return r;
    }
    // No answer at all, from now on.
    void couper() {
        repondre = [](const Recue&) -> api::client::Reponse { throw HorsLigne(QStringLiteral("Connexion refusée.")); };
    }

    api::client::Transport transport() {
        return [this](const api::client::Requete& requete) {
            Recue r;
            r.methode = requete.methode;
            r.chemin = requete.url.startsWith(RACINE) ? requete.url.mid(RACINE.size()) : requete.url;
            r.corps = requete.corps.isEmpty() ? Json() : json::lire(requete.corps).value_or(Json());
            recues.push_back(r);
            return repondre(r);
        };
    }
};

}  // namespace ecriture_tests
