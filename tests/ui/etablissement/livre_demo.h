// CTest label: series_ecrans
// The demo school's ledger, as its head opens it: the accounts, journals and entries pulled into a
// mirror, the first school viewed, the screen opened from the menu of a workspace at 1280×800.
#pragma once

#include "soutien/ressource_sur_miroir.h"

#include "api/client.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "soutien/espace_sur_miroir_donne.h"
#include "soutien/instance_demo.h"
#include "synchro/synchro.h"
#include "ui/etablissement/grand_livre.h"

namespace essai_livre {

struct LivreDeLaDemo {
    soutien::InstanceDemo demo;
    essai_ressource::Banc banc;
    api::client::ClientApi client{demo.racine_api()};
    bool tire = tirer();
    // The head's workspace over that mirror, the ledger opened from its menu.
    soutien::EspaceSurMiroirDonne poste{banc.dossier.chemin(), essai_ressource::COMPTE, banc.miroir.get(), &client};
    ui::grand_livre::EcranGrandLivre& ecran = ouvrir();

    bool tirer() {
        client.connecter(demo.identifiant(), demo.mot_de_passe());
        synchro::tirer(client, *banc.miroir,
                       {QStringLiteral("annees-scolaires"), QStringLiteral("comptes-comptables"),
                        QStringLiteral("journaux"), QStringLiteral("ecritures")});
        client.ecole = valeurs::texte_de(client.get(QStringLiteral("/moi/"))["ecoles"][0], "id");
        return true;
    }
    ui::grand_livre::EcranGrandLivre& ouvrir() {
        auto* e = qobject_cast<ui::grand_livre::EcranGrandLivre*>(
            soutien::ouvrir_au_menu(*poste.espace, QStringLiteral("grand_livre")));
        if (!e) throw Erreur(QStringLiteral("Le grand livre ne s'ouvre pas depuis le menu."));
        return *e;
    }
};

}  // namespace essai_livre
