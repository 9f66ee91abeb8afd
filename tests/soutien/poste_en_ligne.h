// A workstation against its own demo instance: the instance, a client signed in to it with the
// instance's account, that account's queue of writes and mirror in a temporary folder, and the
// pull of the resources the test names, which must reach the server.
#pragma once

#include "api/client.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "synchro/synchro.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <utility>

namespace soutien {

struct PosteEnLigne {
    InstanceDemo instance;
    api::client::ClientApi client = connecte(instance, instance.identifiant(), instance.mot_de_passe());
    DossierTemporaire dossier;
    attente::FileDattente file{dossier.chemin(), instance.identifiant()};
    miroir::Miroir miroir{dossier.chemin(), instance.identifiant()};
    QStringList tirees;  // the resources `tirer` pulls

    explicit PosteEnLigne(QStringList ressources) : tirees(std::move(ressources)) {}

    void tirer() { ASSERT_FALSE(synchro::tirer(client, miroir, tirees).hors_ligne); }
};

}  // namespace soutien
