// CTest label: instantane
// What the snapshot tests share: a client signed in on a demo instance, the resources it serves,
// and a relay transport that hands every request to the instance over loopback while keeping
// what was asked, and that can answer one path with a refusal instead (an instance from before
// the snapshot).
#pragma once

#include "api/capacites.h"
#include "api/client.h"
#include "socle/json.h"
#include "soutien/instance_demo.h"
#include "stockage/miroir.h"

#include <httplib.h>

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace appui {

inline api::client::ClientApi connecte(const soutien::InstanceDemo& instance, api::client::Transport transport = {}) {
    api::client::ClientApi client(instance.racine_api(), std::nullopt, std::move(transport));
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    return client;
}

// Another client on the same sign-in (no second sign-in), through `transport` when given.
inline api::client::ClientApi meme_session(const api::client::ClientApi& client,
                                           api::client::Transport transport = {}) {
    return api::client::ClientApi(client.racine(), *client.jetons(), std::move(transport));
}

inline QStringList ressources(api::client::ClientApi& client) {
    return capacites::depuis_reponse(client.get(QStringLiteral("/capacites/"), {}, false)).ressources;
}

// How many rows the instance serves for a resource (its paged list, whole scope).
inline long long au_serveur(api::client::ClientApi& client, const QString& ressource) {
    const Json page = client.get(QStringLiteral("/ressources/") + ressource + QStringLiteral("/"),
                                 {{QStringLiteral("taille"), QStringLiteral("1")}});
    return page.value("count", -1LL);
}

// Every identifier the instance serves for a resource.
inline QSet<QString> ids_au_serveur(api::client::ClientApi& client, const QString& ressource) {
    QSet<QString> ids;
    for (const Json& l : client.pages(QStringLiteral("/ressources/") + ressource + QStringLiteral("/"),
                                      {{QStringLiteral("taille"), QStringLiteral("1000")}}))
        ids.insert(json::chaine(l["id"]));
    return ids;
}

inline QSet<QString> ids_au_miroir(miroir::Miroir& m, const QString& ressource) {
    QSet<QString> ids;
    for (const Json& l : m.lister(ressource)) ids.insert(json::chaine(l["id"]));
    return ids;
}

class Relais {
public:
    explicit Relais(int port) : etat_(std::make_shared<Etat>()) { etat_->port = port; }

    // Answers every request to `chemin` (under /api/v1, without its query) with `statut`.
    void refuser(const std::string& chemin, int statut) {
        std::lock_guard g(etat_->garde);
        etat_->refus[chemin] = statut;
    }
    // The requests relayed or refused, as path and query ("/instantane/?ressources=...").
    std::vector<std::string> cibles() const {
        std::lock_guard g(etat_->garde);
        return etat_->cibles;
    }
    size_t nombre(const std::string& chemin) const {
        size_t n = 0;
        for (const std::string& c : cibles()) n += c.substr(0, c.find('?')) == chemin ? 1 : 0;
        return n;
    }

    api::client::Transport transport() const {
        return [etat = etat_](const api::client::Requete& requete) {
            const std::string url = requete.url.toStdString();
            const std::string racine = "http://127.0.0.1:" + std::to_string(etat->port);
            std::string cible = url.substr(racine.size());
            const std::string chemin = cible.substr(0, cible.find('?'));
            const std::string sous_api = chemin.rfind("/api/v1", 0) == 0 ? chemin.substr(7) : chemin;
            {
                std::lock_guard g(etat->garde);
                etat->cibles.push_back(cible.rfind("/api/v1", 0) == 0 ? cible.substr(7) : cible);
                if (const auto it = etat->refus.find(sous_api); it != etat->refus.end()) {
                    api::client::Reponse r;
                    r.statut = it->second;
                    r.corps = R"({"detail":"Adresse inconnue de l'instance."})";
                    return r;
                }
            }
            httplib::Client c("127.0.0.1", etat->port);
            c.set_read_timeout(60, 0);
            httplib::Headers entetes;
            for (const auto& [nom, valeur] : requete.entetes) entetes.emplace(nom.toStdString(), valeur.toStdString());
            const std::string corps = requete.corps.toStdString();
            httplib::Result r =
                requete.methode == QLatin1String("GET")     ? c.Get(cible.c_str(), entetes)
                : requete.methode == QLatin1String("POST")  ? c.Post(cible.c_str(), entetes, corps, "application/json")
                : requete.methode == QLatin1String("PATCH") ? c.Patch(cible.c_str(), entetes, corps, "application/json")
                : requete.methode == QLatin1String("PUT")   ? c.Put(cible.c_str(), entetes, corps, "application/json")
                                                          : c.Delete(cible.c_str(), entetes, corps, "application/json");
            if (!r) throw HorsLigne(QStringLiteral("L'instance de démonstration ne répond pas."));
            api::client::Reponse rep;
            rep.statut = r->status;
            rep.corps = QByteArray::fromStdString(r->body);
            return rep;
        };
    }

private:
    struct Etat {
        int port = 0;
        mutable std::mutex garde;
        std::vector<std::string> cibles;
        std::map<std::string, int> refus;
    };
    std::shared_ptr<Etat> etat_;
};

}  // namespace appui
