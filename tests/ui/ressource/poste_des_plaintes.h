// CTest label: entrees_sures
// The demo account's workstation for the tests of the server's complaints under a form's fields:
// a demo instance of its own, the mirror pulled from it (the resources the test names), a queue,
// and the workspace shown at the size the test names, whose lists the test opens from the menu.
#pragma once

#include "soutien/poste_d_ecriture.h"

#include "api/client.h"
#include "soutien/espace_ouvert.h"
#include "soutien/instance_demo.h"
#include "stockage/attente.h"
#include "synchro/synchro.h"

#include <QSize>
#include <QStringList>

#include <memory>

namespace essai_plaintes {

struct Poste {
    soutien::InstanceDemo instance;
    essai_ressource::Banc banc;
    std::unique_ptr<api::client::ClientApi> client;
    std::unique_ptr<attente::FileDattente> file;
    std::unique_ptr<soutien::EspaceOuvert> espace;

    Poste(const QStringList& tirees, QSize taille) {
        client = std::make_unique<api::client::ClientApi>(instance.racine_api());
        client->connecter(instance.identifiant(), instance.mot_de_passe());
        file = std::make_unique<attente::FileDattente>(banc.dossier.chemin(), essai_ressource::COMPTE);
        synchro::tirer(*client, *banc.miroir, tirees);
        espace = std::make_unique<soutien::EspaceOuvert>(client.get(), nullptr, banc.miroir.get(),
                                                         banc.dossier.chemin(), taille);
    }
    ~Poste() { espace.reset(); }
    // The list of `nom` opened from the workspace; the queue handed to it.
    ressource::EcranRessource* ecran(const QString& nom) {
        ressource::EcranRessource* e = soutien::ouvrir_la_liste(*espace->e, nom);
        if (e) e->file = file.get();
        return e;
    }
};

}  // namespace essai_plaintes
