// CTest label: entrees_sures
// The demo account's workstation for the tests of the server's complaints under a form's fields:
// a demo instance of its own, the mirror pulled from it (the resources the test names), a queue,
// and the workspace shown at the size the test names, whose lists the test opens from the menu.
#pragma once

#include "soutien/poste_d_ecriture.h"

#include "soutien/espace_ouvert.h"
#include "soutien/poste_sur_sa_demo.h"
#include "synchro/synchro.h"

#include <QSize>
#include <QStringList>

#include <memory>

namespace essai_plaintes {

struct Poste : essai_ressource::PosteSurSaDemo {
    Poste(const QStringList& tirees, QSize taille) {
        synchro::tirer(*client, *banc.miroir, tirees);
        espace = std::make_unique<soutien::EspaceOuvert>(client.get(), nullptr, banc.miroir.get(),
                                                         banc.dossier.chemin(), taille);
    }
    // The list of `nom` opened from the workspace; the queue handed to it.
    ressource::EcranRessource* ecran(const QString& nom) {
        ressource::EcranRessource* e = soutien::ouvrir_la_liste(*espace->e, nom);
        if (e) e->file = file.get();
        return e;
    }
};

}  // namespace essai_plaintes
