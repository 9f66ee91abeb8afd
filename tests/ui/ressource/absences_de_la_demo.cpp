// CTest label: series_scolaires
// The absences list over a mirror pulled from the demo instance: the per-pupil view draws its two
// charts and, once « Toutes les lignes » is pressed, the detailed view draws its three.
#include "ui/ressource/apercu_banc.h"

#include "api/client.h"
#include "soutien/espace_sur_miroir_donne.h"
#include "soutien/fenetres_des_graphiques.h"
#include "soutien/impression.h"
#include "soutien/instance_demo.h"
#include "synchro/synchro.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

using essai_apercu::Banc;
using essai_apercu::titres_des_cartes;
using soutien::InstanceDemo;

namespace {

// The cards' titles once they are `voulus`, or as they stand after a bounded wait.
QStringList titres_attendus(const ressource::EcranRessource& e, const QStringList& voulus) {
    QElapsedTimer montre;
    montre.start();
    while (titres_des_cartes(e) != voulus && montre.elapsed() < 5000) QCoreApplication::processEvents();
    return titres_des_cartes(e);
}

}  // namespace

TEST(AbsencesDeLaDemo, deux_graphiques_par_eleve_trois_en_detail) {
    InstanceDemo instance;
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    Banc banc;
    const synchro::Rapport rapport = synchro::tirer(
        client, *banc.miroir,
        {QStringLiteral("ecoles"), QStringLiteral("classes"), QStringLiteral("eleves"), QStringLiteral("absences")});
    ASSERT_TRUE(rapport.erreurs.isEmpty()) << rapport.erreurs.join(QLatin1Char('\n')).toStdString();

    // The absences list opened from the menu of a workspace over that mirror.
    soutien::EspaceSurMiroirDonne poste(banc.dossier.chemin(), essai_apercu::COMPTE, banc.miroir.get(), &client);
    auto* e = soutien::ouvrir_liste_au_menu(*poste.espace, QStringLiteral("r:absences"));
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->par_eleve);
    ASSERT_FALSE(e->lignes.empty());
    const QStringList par_eleve{QStringLiteral("Absences et retards, par classe"),
                                QStringLiteral("Heures manquées, par classe")};
    EXPECT_EQ(titres_attendus(*e, par_eleve), par_eleve);

    ASSERT_NE(e->bouton_detail, nullptr);
    QTest::mouseClick(e->bouton_detail, Qt::LeftButton);
    ASSERT_FALSE(e->par_eleve);
    // The fourteen days' card counts the absences of the fourteen days ending today: none in the
    // holidays, and then no card.
    QStringList detail{QStringLiteral("Heures manquées, par classe"), QStringLiteral("Par statut")};
    if (soutien::compte_dans_sa_fenetre(QStringLiteral("absences_par_jour"),
                                        banc.miroir->lister(QStringLiteral("absences"))))
        detail.prepend(QStringLiteral("Quatorze derniers jours"));
    EXPECT_EQ(titres_attendus(*e, detail), detail);
}
