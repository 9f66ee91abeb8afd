// A workstation signed in to a demo instance of its own: the client signed in as the demo account,
// the test's bench (its data folder and mirror), a write queue, and the workspace the test opens
// over them (none until it does; closed before the rest goes).
#pragma once

#include "api/client.h"
#include "socle/json.h"
#include "soutien/espace_ouvert.h"
#include "soutien/instance_demo.h"
#include "soutien/ressource_sur_miroir.h"
#include "stockage/attente.h"

#include <QString>

#include <memory>
#include <vector>

namespace essai_ressource {

struct PosteSurSaDemo {
    soutien::InstanceDemo instance;
    Banc banc;
    std::unique_ptr<api::client::ClientApi> client;
    std::unique_ptr<attente::FileDattente> file;
    std::unique_ptr<soutien::EspaceOuvert> espace;

    PosteSurSaDemo() {
        client = std::make_unique<api::client::ClientApi>(instance.racine_api());
        client->connecter(instance.identifiant(), instance.mot_de_passe());
        file = std::make_unique<attente::FileDattente>(banc.dossier.chemin(), COMPTE);
    }
    ~PosteSurSaDemo() { espace.reset(); }
    PosteSurSaDemo(const PosteSurSaDemo&) = delete;
    PosteSurSaDemo& operator=(const PosteSurSaDemo&) = delete;

    // Every row of `ressource` on the instance, page after page.
    std::vector<Json> lignes(const QString& ressource) {
        return client->pages(QStringLiteral("/ressources/") + ressource + QStringLiteral("/"));
    }
};

}  // namespace essai_ressource
