// CTest label: compte
// The first-load decision (the row shape the mirror was pulled in against the instance's
// revision) and the switch of light and dark modes over the open workspace.
#include "socle/json.h"
#include "soutien/acces/cadre.h"
#include "soutien/poste_du_compte.h"
#include "stockage/config.h"
#include "stockage/miroir.h"
#include "ui/cadre/chargement.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <gtest/gtest.h>

using essai::laisser_passer;
using essai::Poste;
using soutien::InstanceDemo;

TEST(PremierChargement, FormeDesLignesAncienneOublieLesHorodatages) {
    InstanceDemo instance(essai::petite_ecole());
    Poste poste(instance);
    Fenetre& fenetre = poste.ouvrir();
    const QString dossier = poste.dossier.chemin();
    const QString cle = poste.cle();
    struct Cas {
        long long tiree;  // the revision the mirror's rows were pulled in (0: never recorded)
        int instance;     // the instance's API revision
        bool oublie;
    };
    for (const Cas& cas : {Cas{19, 20, true}, Cas{30, 44, false}, Cas{30, 45, true}, Cas{0, 20, true},
                           Cas{0, 19, false}, Cas{50, 20, false}}) {
        SCOPED_TRACE(QString::number(cas.tiree).toStdString() + " / " + std::to_string(cas.instance));
        {
            miroir::Miroir m(dossier, cle);
            m.vider();
            m.poser(QStringLiteral("eleves"), std::vector<Json>{Json{{"id", "e1"}, {"nom", "Bah"}}});
            m.noter_depuis(QStringLiteral("eleves"), QStringLiteral("2026-01-01T00:00:00Z"));
            if (cas.tiree) m.noter_revision(cas.tiree);
            m.fermer();
        }
        fenetre.capacites.revision = cas.instance;
        // The revision the instance announces, a server's answer: the decision read for each one.
        EXPECT_EQ(essai::acces(fenetre)._premier_chargement_necessaire(cle), cas.oublie);
        miroir::Miroir m(dossier, cle);
        EXPECT_EQ(m.ressources_tirees().isEmpty(), cas.oublie);
        EXPECT_TRUE(m.lire(QStringLiteral("eleves"), QStringLiteral("e1")).has_value());  // rows stay readable
        m.fermer();
    }
    // An instance that declares no resource never asks for the first download.
    const QStringList ressources = fenetre.capacites.ressources;
    fenetre.capacites.ressources.clear();
    {
        miroir::Miroir m(dossier, cle);
        m.vider();
        m.fermer();
    }
    // The instance's answer again: no resource declared.
    EXPECT_FALSE(essai::acces(fenetre)._premier_chargement_necessaire(cle));
    fenetre.capacites.ressources = ressources;

    // Rows of an older shape, against the demo instance: the sign-in shows the first download.
    poste.deja_tire();
    {
        miroir::Miroir m(dossier, cle);
        m.noter_revision(capacites::REVISION_ECOLE_SUR_CHAQUE_LIGNE - 1);
        m.fermer();
    }
    fenetre.capacites = api::instance::lire_capacites(*fenetre.client);
    ASSERT_GE(fenetre.capacites.revision, capacites::REVISION_ECOLE_SUR_CHAQUE_LIGNE);
    poste.connecter();
    poste.taper(essai::CODE);
    auto* premier = essai::page<chargement::EcranPremierChargement>(fenetre);
    ASSERT_NE(premier, nullptr);
    EXPECT_EQ(premier->compte, cle);
    EXPECT_EQ(premier->ressources, fenetre.capacites.ressources);
    EXPECT_EQ(premier->revision, fenetre.capacites.revision);
}

TEST(Mode, LaBasculeReconstruitLEspaceSurLEcranOuvert) {
    InstanceDemo instance(essai::petite_ecole());
    Poste poste(instance);
    Fenetre& fenetre = poste.ouvrir_avec_un_code();
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    theme::appliquer(*application, QStringLiteral("sombre"));

    espace::Espace* ancien = poste.espace();
    ASSERT_FALSE(ancien->entrees.isEmpty());
    const QString code = ancien->entrees.constLast().code;
    ancien->aller_a(code);
    ASSERT_EQ(ancien->code_courant(), code);
    attente::FileDattente* file = fenetre.file.get();
    miroir::Miroir* miroir = fenetre.miroir.get();
    cache::Cache* cache_ = ancien->cache;
    QPointer<espace::Espace> garde(ancien);

    {
        // The mode's key: from dark to light.
        const QString mode = QStringLiteral("clair");
        soutien::presser(*poste.espace(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        laisser_passer();
        espace::Espace* nouveau = poste.espace();
        ASSERT_NE(nouveau, nullptr);
        EXPECT_EQ(theme::Theme::actuel().mode, mode);
        EXPECT_EQ(config::charger(poste.dossier.chemin()).mode, mode);
        EXPECT_EQ(nouveau->code_courant(), code);
        // The same stores, the same client; one workspace in the stack.
        EXPECT_EQ(nouveau->file, file);
        EXPECT_EQ(nouveau->miroir, miroir);
        EXPECT_EQ(nouveau->cache, cache_);
        EXPECT_EQ(nouveau->client, fenetre.client.get());
        EXPECT_EQ(poste.espaces(), 1);
    }
    EXPECT_TRUE(garde.isNull());  // the first one is gone
    // The signals of the rebuilt workspace still reach the window.
    poste.verrouiller();
    EXPECT_NE(essai::page<ui::verrou::EcranVerrou>(fenetre), nullptr);
}
