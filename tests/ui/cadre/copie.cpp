// CTest label: roles_et_charge
// The role accounts' local copy: what the server refuses to an account (403) is complete for that
// account. The first download of the teacher and of the accountant against the demo instance ends
// with a complete copy, the workspace's status bar never says it incomplete, and a second
// synchronisation (F9) asks none of the refused resources; a refusal holds for the rights it was
// met under, and other rights in the profile make the resource one to load again.
#include "ui/api/roles_et_charge_relais.h"

#include "api/instance.h"
#include "socle/valeurs.h"
#include "soutien/acces/cadre.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/config.h"
#include "stockage/miroir.h"
#include "synchro/instantane.h"
#include "ui/cadre/chargement.h"
#include "ui/cadre/espace.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using soutien::InstanceDemo;

namespace {

struct Role {
    const char* nom;
    QString identifiant;
    QString mot_de_passe;
};

// The resources the instance refuses to read to the account of `jeton`, asked one by one.
QSet<QString> refusees_par_l_instance(const InstanceDemo& instance, const QString& jeton,
                                      const QStringList& ressources) {
    QSet<QString> refusees;
    for (const QString& r : ressources) {
        const auto rep = instance.appeler(
            QStringLiteral("GET"), QStringLiteral("/ressources/") + r + QStringLiteral("/?taille=1"), nullptr, jeton);
        if (rep.statut == 403) refusees.insert(r);
    }
    return refusees;
}

// The resources whose list or rows a path asks ("/api/v1/ressources/<name>/...").
QSet<QString> demandees(const QStringList& chemins) {
    QSet<QString> noms;
    const QString repere = QStringLiteral("/ressources/");
    for (const QString& c : chemins) {
        const qsizetype ou = c.indexOf(repere);
        if (ou < 0) continue;
        noms.insert(c.mid(ou + repere.size()).section(QLatin1Char('/'), 0, 0));
    }
    return noms;
}

}  // namespace

TEST(RolesCopie, LePremierChargementDUnCompteDeRoleEstCompletEtF9NeRedemandePasLesRefus) {
    InstanceDemo instance;
    const Role roles[] = {
        {"enseignant", config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE},
        {"comptable", QString::fromUtf8(MIREVO_COMPTABLE_IDENTIFIANT), QString::fromUtf8(MIREVO_ROLES_MOT_DE_PASSE)},
    };
    for (const Role& role : roles) {
        SCOPED_TRACE(role.nom);
        soutien::DossierTemporaire dossier;
        roles::Relais relais;
        api::client::ClientApi client(instance.racine_api(), std::nullopt, relais.transport());
        client.connecter(role.identifiant, role.mot_de_passe);
        const capacites::Capacites c = api::instance::lire_capacites(client);
        ASSERT_TRUE(c.sert(instantane::FONCTION));
        const Json paire = instance
                               .appeler(QStringLiteral("POST"), QStringLiteral("/auth/token/"),
                                        Json{{"username", role.identifiant.toStdString()},
                                             {"password", role.mot_de_passe.toStdString()}})
                               .json;
        const QString jeton = valeurs::texte_ou_vide(paire, "access");
        const QSet<QString> refusees = refusees_par_l_instance(instance, jeton, c.ressources);
        // The account may read some resources and not others.
        ASSERT_FALSE(refusees.isEmpty());
        ASSERT_LT(refusees.size(), c.ressources.size());
        const QString cle = role.identifiant;
        {
            // The profile, as the window keeps it at the sign-in.
            miroir::Miroir m(dossier.chemin(), cle);
            m.poser_profil(client.get(QStringLiteral("/moi/")));
            m.fermer();
        }

        // The first download, as the window starts it, to its end.
        chargement::EcranPremierChargement ecran(&client, dossier.chemin(), cle, c.ressources, nullptr, c.revision,
                                                 true);
        ecran.demarrer();
        QPointer<chargement::Telechargement> fil = ecran.fil;
        ASSERT_FALSE(fil.isNull());
        QObject::connect(&ecran, &chargement::EcranPremierChargement::termine, [&] {
            if (fil) fil->repris();
        });
        bool fini = false;
        bool complet = false;
        QString message;
        QObject::connect(fil.data(), &chargement::Telechargement::fini, &ecran,
                         [&](bool c_, int, int, const QString& m) {
                             fini = true;
                             complet = c_;
                             message = m;
                         });
        ASSERT_TRUE(roles::attendre([&] { return fini && (fil.isNull() || fil->isFinished()); }));
        EXPECT_TRUE(complet) << message.toStdString();
        {
            miroir::Miroir m(dossier.chemin(), cle);
            EXPECT_TRUE(chargement::manquantes(m, c.ressources).isEmpty())
                << chargement::manquantes(m, c.ressources).join(QLatin1Char(',')).toStdString();
            m.fermer();
        }

        // The workspace on that copy: its status bar says the copy complete, after its own first
        // synchronisation as well.
        attente::FileDattente file(dossier.chemin(), cle);
        miroir::Miroir miroir(dossier.chemin(), cle);
        cache::Cache cache(dossier.chemin(), cle);
        api::instance::Marque marque;
        espace::OptionsEspace options;
        options.dossier = dossier.chemin();
        auto e = std::make_unique<espace::Espace>(&client, &c, &marque, &cache, &file, &miroir, nullptr, options);
        e->resize(1280, 800);
        e->show();
        QApplication::setActiveWindow(e.get());
        ASSERT_TRUE(roles::attendre([&] { return !chargement::en_cours(e->fil_synchro); }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(e->barre->texte().contains(widgets::BarreEtat::COPIE_INCOMPLETE, Qt::CaseInsensitive))
            << e->barre->texte().toStdString();

        // F9: one more synchronisation, which pulls what it may and asks nothing refused.
        relais.prendre();
        const auto avant = essai::acces(*e)._derniere_synchro();
        QTest::keyClick(e.get(), Qt::Key_F9);
        ASSERT_TRUE(roles::attendre(
            [&] { return essai::acces(*e)._derniere_synchro() != avant && !chargement::en_cours(e->fil_synchro); }));
        QCoreApplication::processEvents();
        const QSet<QString> vues = demandees(relais.prendre());
        EXPECT_FALSE(vues.isEmpty());
        EXPECT_TRUE((vues & refusees).isEmpty())
            << QStringList((vues & refusees).values()).join(QLatin1Char(',')).toStdString();
        EXPECT_FALSE(e->barre->texte().contains(widgets::BarreEtat::COPIE_INCOMPLETE, Qt::CaseInsensitive))
            << e->barre->texte().toStdString();
        ASSERT_TRUE(essai::acces(*e)._dernier_rapport().has_value());
        EXPECT_TRUE(essai::acces(*e)._dernier_rapport()->erreurs.isEmpty());
        e.reset();
        miroir.fermer();
        file.fermer();
        client.fermer();
    }
}

TEST(RolesCopie, UnRefusVautPourLesDroitsSousLesquelsIlEstVenu) {
    soutien::DossierTemporaire dossier;
    miroir::Miroir m(dossier.chemin(), QStringLiteral("prof"));
    const QStringList plan = {QStringLiteral("eleves"), QStringLiteral("ecritures"), QStringLiteral("paiements")};
    const Json prof = Json{{"acces_total", false}, {"droits_effectifs", Json::array({"enseignement"})}};
    m.poser_profil(prof);
    m.noter_depuis(QStringLiteral("eleves"), QStringLiteral("2100-01-01T00:00:00Z"));
    m.noter_refus(QStringLiteral("ecritures"));
    EXPECT_EQ(instantane::a_charger(m, plan), QStringList({QStringLiteral("paiements")}));

    // Each profile after it: the refused resource is to load again unless the rights stay.
    struct Cas {
        const char* quoi;
        Json profil;
        bool encore_refusee;
    };
    const Cas cas[] = {
        {"mêmes droits, autre nom",
         Json{{"acces_total", false},
              {"droits_effectifs", Json::array({"enseignement"})},
              {"utilisateur", Json{{"nom", "Autre"}}}},
         true},
        {"un droit de plus",
         Json{{"acces_total", false}, {"droits_effectifs", Json::array({"enseignement", "compta_saisie"})}}, false},
        {"accès total", Json{{"acces_total", true}, {"droits_effectifs", Json::array({"enseignement"})}}, false},
        {"retour aux premiers droits", prof, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        m.poser_profil(c.profil);
        EXPECT_EQ(m.refusees().contains(QStringLiteral("ecritures")), c.encore_refusee);
        EXPECT_EQ(instantane::a_charger(m, plan).contains(QStringLiteral("ecritures")), !c.encore_refusee);
    }
    // Forgetting the pulls forgets the refusals.
    m.oublier_les_horodatages();
    EXPECT_EQ(instantane::a_charger(m, plan), plan);
    m.fermer();
}
