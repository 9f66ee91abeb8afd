// CTest label: series_catalogue
// The catalogue's charts over a mirror pulled from the demo instance: the payments list shows its
// three charts and the pupils list its two, each drawn from the product's own series.
#include "ui/ressource/apercu_banc.h"

#include "api/client.h"
#include "soutien/espace_sur_miroir_donne.h"
#include "soutien/instance_demo.h"
#include "synchro/synchro.h"

#include <gtest/gtest.h>

using essai_apercu::Banc;
using essai_apercu::titres_des_cartes;
using soutien::InstanceDemo;

TEST(GraphiquesDeLaDemo, encaissements_trois_cartes_eleves_deux) {
    InstanceDemo instance;
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    Banc banc;
    const synchro::Rapport rapport =
        synchro::tirer(client, *banc.miroir,
                       {QStringLiteral("ecoles"), QStringLiteral("annees-scolaires"), QStringLiteral("niveaux"),
                        QStringLiteral("classes"), QStringLiteral("eleves"), QStringLiteral("inscriptions"),
                        QStringLiteral("encaissements")});
    ASSERT_TRUE(rapport.erreurs.isEmpty()) << rapport.erreurs.join(QLatin1Char('\n')).toStdString();

    // Each list opened from the menu of a workspace over that mirror.
    soutien::EspaceSurMiroirDonne poste(banc.dossier.chemin(), essai_apercu::COMPTE, banc.miroir.get(), &client);
    auto* encaissements = soutien::ouvrir_liste_au_menu(*poste.espace, QStringLiteral("r:encaissements"));
    ASSERT_NE(encaissements, nullptr);
    ASSERT_FALSE(encaissements->lignes.empty());
    EXPECT_EQ(titres_des_cartes(*encaissements),
              (QStringList{QStringLiteral("Par mois et par mode"), QStringLiteral("Recouvrement de l'année"),
                           QStringLiteral("Par classe")}));
    EXPECT_FALSE(encaissements->carte_graphique->isHidden());

    auto* eleves = soutien::ouvrir_liste_au_menu(*poste.espace, QStringLiteral("r:eleves"));
    ASSERT_NE(eleves, nullptr);
    ASSERT_FALSE(eleves->lignes.empty());
    EXPECT_EQ(titres_des_cartes(*eleves),
              (QStringList{QStringLiteral("Par niveau et par sexe"), QStringLiteral("Par classe")}));
}
