// A workstation against the demo instance: the resource screens' bench, a client signed in to the
// instance with the account's rights, its queue of writes, a client toward a server that never
// answers, and the resources the tests need pulled into the mirror.
#pragma once

#include "ui/ressource/banc.h"

#include "api/client.h"
#include "api/enseignant.h"
#include "soutien/instance_demo.h"
#include "stockage/attente.h"
#include "synchro/synchro.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace essai_ressource {

// The demo instance, started once for the whole test program.
inline soutien::InstanceDemo& demo() {
    static soutien::InstanceDemo instance;
    return instance;
}

struct PosteDemo {
    Banc banc;
    api::client::ClientApi client{demo().racine_api()};
    api::client::ClientApi hors{QStringLiteral("http://127.0.0.1:1/api/v1"),
                                api::client::Jetons(QStringLiteral("a"), QStringLiteral("r"))};
    api::enseignant::Compte compte;
    attente::FileDattente file{banc.dossier.chemin(), COMPTE};

    // No resources: the test pulls what it needs itself.
    explicit PosteDemo(const QStringList& ressources, const QString& identifiant = demo().identifiant(),
                       const QString& mot = demo().mot_de_passe()) {
        client.connecter(identifiant, mot);
        compte = api::enseignant::Compte::depuis(client.get(QStringLiteral("/moi/")));
        if (!ressources.isEmpty()) synchro::tirer(client, *banc.miroir, ressources);
    }

    // The screen of a catalogue entry on this workstation, shown and loaded.
    std::unique_ptr<ressource::EcranRessource> ecran(const QString& nom) {
        auto e = banc.ecran(nom, &client);
        e->file = &file;
        e->droits = compte.droits;
        e->show();
        e->charger();
        return e;
    }
};

}  // namespace essai_ressource
