// CTest label: terrain
// Attachment and sign-in over a network that fails now and then: passing faults read as
// passing and keep the password, capabilities that could not be read never replace good ones
// and are asked again, and a workstation attached and signed in under latency, cuts and 5xx
// always ends with its whole first download.
#include "ui/api/outils.h"

#include "soutien/clavier_souris.h"
#include "ui/cadre/rattachement.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using essai::CODE;
using essai::laisser_passer;
using soutien::InstanceDemo;

TEST(Raccordement, LesPannesPassageresSeDisentPassageresEtGardentLeMotDePasse) {
    InstanceDemo instance;
    soutien::TrousseauDeTest trousseau;

    // The capabilities: nothing read under a passing fault; a refusal is an old instance.
    {
        api::client::ClientApi client(instance.racine_api());
        instance.poser_pannes(0, 1.0, 0.0);
        EXPECT_FALSE(api::instance::demander_capacites(client).has_value());
        instance.poser_pannes(0, 0.0, 1.0);
        EXPECT_FALSE(api::instance::demander_capacites(client).has_value());
        instance.poser_pannes(0, 0.0, 0.0);
        const auto lues = api::instance::demander_capacites(client);
        ASSERT_TRUE(lues.has_value());
        EXPECT_FALSE(lues->ressources.isEmpty());
        api::client::ClientApi ailleurs(instance.adresse() + QStringLiteral("/pas-une-api"));
        const auto anciennes = api::instance::demander_capacites(ailleurs);
        ASSERT_TRUE(anciennes.has_value());
        EXPECT_EQ(*anciennes, capacites::instance_ancienne());
        client.fermer();
        ailleurs.fermer();
    }

    // The attachment screen: 5xx and cuts say the passing sentence, not a lasting one.
    struct Cas {
        double panne_5xx;
        double coupure;
    };
    for (const Cas& cas : {Cas{1.0, 0.0}, Cas{0.0, 1.0}}) {
        ui::rattachement::EcranRattachement ecran;
        soutien::montrer(ecran);
        instance.poser_pannes(0, cas.panne_5xx, cas.coupure);
        bool rattache = false;
        QObject::connect(&ecran, &ui::rattachement::EcranRattachement::rattache, [&] { rattache = true; });
        soutien::taper_et_entrer(ecran.champ, instance.adresse());
        EXPECT_FALSE(rattache);
        EXPECT_EQ(ecran.message->text(), api::instance::PANNE_PASSAGERE) << cas.panne_5xx;
    }

    // The sign-in screen: a passing fault keeps the password, a refusal empties it.
    instance.poser_pannes(0, 0.0, 0.0);
    essai::Poste poste(instance);
    Fenetre& fenetre = poste.ouvrir();
    auto* connexion = essai::page<ui::connexion::EcranConnexion>(fenetre);
    ASSERT_NE(connexion, nullptr);
    for (const Cas& cas : {Cas{1.0, 0.0}, Cas{0.0, 1.0}}) {
        instance.poser_pannes(0, cas.panne_5xx, cas.coupure);
        soutien::taper(connexion->identifiant, instance.identifiant());
        soutien::taper_et_entrer(connexion->mot_de_passe, instance.mot_de_passe());
        EXPECT_EQ(connexion->message->text(), api::instance::PANNE_PASSAGERE) << cas.panne_5xx;
        EXPECT_EQ(connexion->mot_de_passe->text(), instance.mot_de_passe()) << cas.panne_5xx;
        EXPECT_NE(essai::page<ui::connexion::EcranConnexion>(fenetre), nullptr);
    }
    instance.poser_pannes(0, 0.0, 0.0);
    soutien::taper_et_entrer(connexion->mot_de_passe, QStringLiteral("pas-le-bon"));
    EXPECT_EQ(connexion->message->text(), QStringLiteral("Identifiant ou mot de passe incorrect."));
    EXPECT_TRUE(connexion->mot_de_passe->text().isEmpty());
}

TEST(Raccordement, DesCapacitesIlliblesNeRemplacentPasLesBonnesEtSontRedemandees) {
    InstanceDemo instance;
    essai::Poste poste(instance);
    // What an earlier start kept.
    {
        config::Configuration c = config::charger(poste.dossier.chemin());
        c.poser("ressources_connues", Json::array({"eleves", "classes"}));
        c.poser("version_connue", "0.9");
        config::enregistrer(c, poste.dossier.chemin());
    }
    instance.poser_pannes(0, 1.0, 0.0);
    Fenetre& fenetre = poste.ouvrir();
    EXPECT_TRUE(fenetre.capacites_a_redemander);
    const config::Configuration gardee = config::charger(poste.dossier.chemin());
    EXPECT_EQ(gardee.ressources_connues, (QStringList{QStringLiteral("eleves"), QStringLiteral("classes")}));
    EXPECT_EQ(gardee.version_connue, QStringLiteral("0.9"));

    // The network comes back: the sign-in's end asks again, and the first download pulls every
    // resource the instance declares.
    instance.poser_pannes(0, 0.0, 0.0);
    poste.connecter();
    EXPECT_FALSE(fenetre.capacites_a_redemander);
    poste.taper(CODE);
    ASSERT_TRUE(terrain::attendre([&] { return essai::page<espace::Espace>(fenetre) != nullptr; }));
    poste.attendre_la_synchro();
    const config::Configuration lue = config::charger(poste.dossier.chemin());
    EXPECT_GT(lue.ressources_connues.size(), 10);
    EXPECT_NE(lue.version_connue, QStringLiteral("0.9"));
    const terrain::Comparaison comparaison = terrain::comparer(instance, poste.dossier.chemin(), fenetre.compte);
    EXPECT_EQ(comparaison.comparees, lue.ressources_connues.size());
    EXPECT_TRUE(comparaison.ecart.isEmpty()) << comparaison.ecart.toStdString();
}

TEST(Raccordement, SousLatenceCoupuresEt5xxLeRattachementEtLaConnexionFinissentParUnTelechargementComplet) {
    soutien::OptionsInstance options;
    options.latence_ms = 150;
    options.coupure = 0.2;
    options.panne_5xx = 0.1;
    options.graine = 40;
    InstanceDemo instance(options);
    soutien::TrousseauDeTest trousseau;
    soutien::DossierTemporaire dossier;
    Fenetre fenetre(dossier.chemin());
    fenetre.attente_des_fils_ms = 200;
    soutien::montrer(fenetre);

    // A person tries again as long as the sentence says the fault is passing.
    auto* rattachement = essai::page<ui::rattachement::EcranRattachement>(fenetre);
    ASSERT_NE(rattachement, nullptr);
    for (int essai = 0; essai < 40 && essai::page<ui::rattachement::EcranRattachement>(fenetre); ++essai) {
        soutien::taper_et_entrer(rattachement->champ, instance.adresse());
        laisser_passer();
        if (essai::page<ui::rattachement::EcranRattachement>(fenetre)) {
            EXPECT_EQ(rattachement->message->text(), api::instance::PANNE_PASSAGERE);
        }
    }
    ASSERT_NE(essai::page<ui::connexion::EcranConnexion>(fenetre), nullptr);
    for (int essai = 0; essai < 40 && essai::page<ui::connexion::EcranConnexion>(fenetre); ++essai) {
        auto* connexion = essai::page<ui::connexion::EcranConnexion>(fenetre);
        soutien::taper(connexion->identifiant, instance.identifiant());
        if (connexion->mot_de_passe->text().isEmpty())
            soutien::taper_et_entrer(connexion->mot_de_passe, instance.mot_de_passe());
        else
            QTest::keyClick(connexion->mot_de_passe, Qt::Key_Return);
        laisser_passer();
    }
    auto* code = essai::page<ui::verrou::EcranVerrou>(fenetre);
    ASSERT_NE(code, nullptr);
    soutien::taper_et_entrer(code->code, CODE);
    laisser_passer();

    // No key from here on: the first download reaches its end by itself.
    ASSERT_TRUE(terrain::attendre([&] { return essai::page<espace::Espace>(fenetre) != nullptr; }, 240000));
    espace::Espace* espace = essai::page<espace::Espace>(fenetre);
    ASSERT_TRUE(terrain::attendre([&] { return !chargement::en_cours(espace->fil_synchro); }, 240000));
    laisser_passer();
    instance.poser_pannes(0, 0.0, 0.0);
    const config::Configuration lue = config::charger(dossier.chemin());
    EXPECT_GT(lue.ressources_connues.size(), 10);
    EXPECT_FALSE(lue.version_connue.isEmpty());
    const terrain::Comparaison comparaison = terrain::comparer(instance, dossier.chemin(), fenetre.compte);
    EXPECT_EQ(comparaison.comparees, lue.ressources_connues.size());
    EXPECT_TRUE(comparaison.ecart.isEmpty()) << comparaison.ecart.toStdString();
    fenetre.close();
    laisser_passer();
}
