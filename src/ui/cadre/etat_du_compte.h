// The open account's state: the configuration in use, what the instance said of itself, the
// client that talks to it, and the account's stores on the window thread. The window's session
// owns it (`session.h`) and hands it to what needs it: the opening fills the stores, the window
// reads them, and none of them reaches back into the window for it.
#pragma once

#include "api/capacites.h"
#include "api/client.h"
#include "api/instance.h"
#include "stockage/config.h"

#include <QString>

#include <memory>

namespace attente {
class FileDattente;
}
namespace miroir {
class Miroir;
}
namespace cache {
class Cache;
}

namespace fenetre {

struct EtatDuCompte {
    // The configuration in use, kept in step with every key the window writes.
    config::Configuration configuration;
    api::instance::Marque marque;
    capacites::Capacites capacites;
    std::unique_ptr<api::client::ClientApi> client;
    // The open account's stores on the window thread (none outside a workspace).
    std::unique_ptr<attente::FileDattente> file;
    std::unique_ptr<miroir::Miroir> miroir;
    std::unique_ptr<cache::Cache> cache;
    QString compte;
    bool en_ligne = false;
    // The last reading of the capabilities met a passing fault: the next step that needs them
    // (the sign-in's end, the workspace's opening, F9) asks again.
    bool capacites_a_redemander = false;
    // The instance answered a sign-in during this session (an unlock without network did not).
    bool connexion_en_ligne = false;
    // The start's question to the instance, asked on a thread beside the unlock screen, has not
    // been answered (still waiting, or given up): the workspace opens on the link known lost, and
    // nothing on the window thread waits for the instance meanwhile.
    bool instance_muette = false;
};

}  // namespace fenetre
