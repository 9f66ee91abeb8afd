// CTest label: listes
// What the list screens' tests share: a transport that passes every request on to the network
// while noting its address, and that stands for a lost network once `coupe` is set; a client of
// the demo instance signed in through it; a wait that turns the event loop; a list screen shown and
// read by the « Actualiser » entry of its right-click menu.
#pragma once

#include "api/client.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "soutien/gestes_bureau.h"
#include "soutien/instance_demo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>

namespace listes {

struct Relais {
    api::client::Http http;
    QStringList adresses;  // every request passed on, query included
    bool coupe = false;

    api::client::Transport transport() {
        return [this](const api::client::Requete& r) {
            if (coupe) throw HorsLigne(QStringLiteral("Connexion refusée."));
            adresses.append(r.url);
            api::client::Options options;
            for (const auto& [nom, valeur] : r.entetes)
                if (nom.compare(QStringLiteral("Content-Type"), Qt::CaseInsensitive) != 0)
                    options.entetes.emplace_back(nom, valeur);
            if (!r.corps.isEmpty()) options.json = Json::parse(r.corps.toStdString());
            return api::client::recevoir(http, r.methode, r.url, api::client::PLAFOND_JSON, options);
        };
    }
    // The requests whose path ends with `chemin` ("/eleves/"), in order.
    QList<QUrl> vers(const QString& chemin) const {
        QList<QUrl> trouvees;
        for (const QString& a : adresses) {
            const QUrl u(a);
            if (u.path().endsWith(chemin)) trouvees.append(u);
        }
        return trouvees;
    }
};

inline QString parametre(const QUrl& url, const QString& cle) {
    return QUrlQuery(url).queryItemValue(cle, QUrl::FullyDecoded);
}
inline bool porte(const QUrl& url, const QString& cle) { return QUrlQuery(url).hasQueryItem(cle); }

// A client of `instance` signed in with (identifiant, mot_de_passe), every request through `relais`.
inline std::unique_ptr<api::client::ClientApi> client_de(const soutien::InstanceDemo& instance, Relais& relais,
                                                         const QString& identifiant, const QString& mot_de_passe) {
    auto client = std::make_unique<api::client::ClientApi>(instance.racine_api(), std::nullopt, relais.transport());
    client->connecter(identifiant, mot_de_passe);
    relais.adresses.clear();
    return client;
}

// Turns the event loop until `condition` holds or `ms` have passed.
inline bool attendre(const std::function<bool()>& condition, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return condition();
}

// The screen shown as the workspace builds it (no codes handed over: every row opens), then read
// by its menu's « Actualiser ». False when the entry could not be taken.
template <class Ecran> bool lire(Ecran& e) {
    if (!e.isVisible()) {
        e.resize(1100, 700);
        soutien::montrer(e);
    }
    return soutien::actualiser_par_le_menu(e);
}

}  // namespace listes
