// CTest label: roles_et_charge
// What the role accounts' tests share: a transport that passes every request on to the network
// and notes its path, from whichever thread asks (the first download's and the synchronisation's
// threads use copies of the client); waits that turn the event loop with generous bounds.
#pragma once

#include "api/client.h"
#include "socle/json.h"
#include "soutien/attente.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <mutex>

namespace roles {

class Relais {
public:
    api::client::Transport transport() {
        return [this](const api::client::Requete& r) {
            {
                const std::lock_guard<std::mutex> garde(verrou_);
                chemins_ << QUrl(r.url).path();
            }
            api::client::Options options;
            for (const auto& [nom, valeur] : r.entetes)
                if (nom.compare(QStringLiteral("Content-Type"), Qt::CaseInsensitive) != 0)
                    options.entetes.emplace_back(nom, valeur);
            if (!r.corps.isEmpty()) options.json = Json::parse(r.corps.toStdString());
            // One connection per request: several threads may ask at once.
            api::client::Http http;
            return api::client::recevoir(http, r.methode, r.url, api::client::PLAFOND_JSON, options);
        };
    }
    // The paths asked since the last call, and forgets them.
    QStringList prendre() {
        const std::lock_guard<std::mutex> garde(verrou_);
        QStringList vus;
        vus.swap(chemins_);
        return vus;
    }

private:
    std::mutex verrou_;
    QStringList chemins_;
};

// Runs the event loop until `condition` holds or `ms` have passed; returns the condition.
inline bool attendre(const std::function<bool()>& condition, int ms = 120000) {
    return soutien::attendre(condition, ms);
}

}  // namespace roles
