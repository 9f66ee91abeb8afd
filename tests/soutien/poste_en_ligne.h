// A workstation against its own demo instance: the instance, a client signed in to it with the
// instance's account, that account's queue of writes and mirror in a temporary folder, and the
// pull of the resources the test names, which must reach the server.
#pragma once

#include "api/client.h"
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"
#include "soutien/lectures_demo.h"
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

// The same, pulled at once, standing on the mirror's first school (the client's school too), its
// open year and the name of that year's first class there (empty when it has none; the pull
// must hold the schools, the years and the classes).
struct PosteDeLAnneeOuverte : PosteEnLigne {
    QString ecole, annee, classe;

    explicit PosteDeLAnneeOuverte(QStringList ressources) : PosteEnLigne(std::move(ressources)) {
        tirer();
        ecole = valeurs::texte_de(miroir.lister(QStringLiteral("ecoles")).front(), "id");
        client.ecole = ecole;
        annee = valeurs::texte_de(annees_de(client, ecole).first, "id");
        for (const Json& c : miroir.lister(QStringLiteral("classes"), ecole))
            if (valeurs::texte_de(c, "annee_scolaire") == annee) {
                classe = valeurs::texte_de(c, "nom");
                break;
            }
    }
};

}  // namespace soutien
