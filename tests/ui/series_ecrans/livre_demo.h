// The demo school's ledger, as its head opens it: the accounts, journals and entries pulled into a
// mirror, the first school viewed, the screen shown at 1280×800 and loaded.
#pragma once

#include "ui/ressource/banc.h"

#include "api/client.h"
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"
#include "synchro/synchro.h"
#include "ui/etablissement/grand_livre.h"

namespace essai_livre {

struct LivreDeLaDemo {
    soutien::InstanceDemo demo;
    essai_ressource::Banc banc;
    api::client::ClientApi client{demo.racine_api()};
    ui::grand_livre::EcranGrandLivre ecran{&client, nullptr, nullptr};

    LivreDeLaDemo() {
        client.connecter(demo.identifiant(), demo.mot_de_passe());
        synchro::tirer(client, *banc.miroir,
                       {QStringLiteral("annees-scolaires"), QStringLiteral("comptes-comptables"),
                        QStringLiteral("journaux"), QStringLiteral("ecritures")});
        client.ecole = valeurs::texte_de(client.get(QStringLiteral("/moi/"))["ecoles"][0], "id");
        ecran.miroir = banc.miroir.get();
        ecran.resize(1280, 800);
        ecran.show();
        ecran.charger();
    }
};

}  // namespace essai_livre
