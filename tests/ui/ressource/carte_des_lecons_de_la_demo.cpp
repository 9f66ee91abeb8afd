// CTest label: apercu
// The lessons map over a mirror pulled from the demo instance: the lessons it seeds carry their
// check-ins, the workstation draws each school's enclosure and colours every check-in by its own
// haversine against the school's radius, which agrees with the distance the server keeps. The
// lessons' list opened in the head's workspace over that mirror, the school taken in its chooser.
#include "ui/ressource/apercu_banc.h"

#include "api/client.h"
#include "socle/valeurs.h"
#include "soutien/espace_ouvert.h"
#include "soutien/instance_demo.h"
#include "soutien/selecteur_clavier.h"
#include "synchro/synchro.h"

#include <QPushButton>
#include <gtest/gtest.h>

using essai_apercu::Banc;
using soutien::InstanceDemo;

TEST(CarteDeLaDemo, les_seances_pointees_dedans_et_dehors) {
    InstanceDemo instance;
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    Banc banc;
    const synchro::Rapport rapport = synchro::tirer(
        client, *banc.miroir, {QStringLiteral("ecoles"), QStringLiteral("classes"), QStringLiteral("seances")});
    ASSERT_TRUE(rapport.erreurs.isEmpty()) << rapport.erreurs.join(QLatin1Char('\n')).toStdString();

    // The head's workspace over that mirror (no write queue: no synchronisation beside the test),
    // on the whole scope, in a window tall enough that the map does not fold on its own.
    soutien::EspaceOuvert poste(&client, nullptr, banc.miroir.get(), banc.dossier.chemin(), QSize(1280, 1600));
    ASSERT_NE(poste.e->selecteur, nullptr);
    ASSERT_EQ(poste.e->selecteur->currentIndex(), 0);
    auto* e = soutien::ouvrir_la_liste(*poste.e, QStringLiteral("seances"));
    ASSERT_NE(e, nullptr);
    ASSERT_GE(e->lignes.size(), 8u);
    // Both schools' enclosures, 150 m each, the school of the first shown lesson first.
    const auto& enceintes = e->carte_positions->enceintes();
    ASSERT_EQ(enceintes.size(), 2u);
    for (const auto& en : enceintes) EXPECT_EQ(en.rayon_m, 150);
    const std::optional<Json> classe =
        banc.miroir->lire(QStringLiteral("classes"), valeurs::texte_de(e->lignes[0], "classe"));
    ASSERT_TRUE(classe);
    const std::optional<Json> ecole = banc.miroir->lire(QStringLiteral("ecoles"), valeurs::texte_de(*classe, "ecole"));
    ASSERT_TRUE(ecole);
    EXPECT_EQ(enceintes[0].nom, valeurs::texte_de(*ecole, "nom"));

    // Every opening: the tone the server's own distance gives; a refused lesson was opened outside.
    QSet<QString> tons;
    int ouvertures = 0;
    for (const carte::Point& p : e->carte_positions->points()) {
        tons.insert(p.ton);
        if (p.creux) continue;
        const Json* ligne = nullptr;
        for (const Json& l : e->lignes)
            if (valeurs::texte_de(l, "id") == p.identifiant) ligne = &l;
        ASSERT_NE(ligne, nullptr);
        const long long serveur = valeurs::entier_ou(valeurs::champ(*ligne, "distance_ecole_m"), -1);
        ASSERT_GE(serveur, 0) << p.identifiant.toStdString();
        EXPECT_EQ(p.ton, serveur <= 150 ? QStringLiteral("ok") : QStringLiteral("erreur")) << p.infobulle.toStdString();
        EXPECT_TRUE(p.infobulle.endsWith(QStringLiteral("Ouverture : ") + QString::number(serveur) +
                                         QStringLiteral(" m de l'école")))
            << p.infobulle.toStdString();
        if (valeurs::texte_de(*ligne, "statut") == QLatin1String("rejetee")) {
            EXPECT_EQ(p.ton, QStringLiteral("erreur"));
        }
        ++ouvertures;
    }
    EXPECT_GT(ouvertures, 4);
    EXPECT_EQ(tons, (QSet<QString>{QStringLiteral("ok"), QStringLiteral("erreur")}));
    EXPECT_FALSE(e->carte_positions->trajets().empty());
    // A lesson without any check-in gives no point.
    EXPECT_LT(e->carte_positions->points().size(), 2 * e->lignes.size());

    // One school viewed, taken in the workspace's chooser: its lessons and its enclosure only.
    const int rang = poste.e->selecteur->findData(valeurs::texte_de(*ecole, "id"));
    ASSERT_GT(rang, 0);
    ASSERT_NO_FATAL_FAILURE(soutien::prendre(poste.e->selecteur, rang, poste.e.get()));
    ASSERT_EQ(client.ecole, valeurs::texte_de(*ecole, "id"));
    soutien::attendre([&] { return !e->en_chargement(); }, 10000);
    ASSERT_FALSE(e->lignes.empty());
    ASSERT_EQ(e->carte_positions->enceintes().size(), 1u);
    EXPECT_EQ(e->carte_positions->enceintes()[0].nom, valeurs::texte_de(*ecole, "nom"));
}
