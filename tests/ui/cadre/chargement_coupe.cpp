// CTest label: terrain
// A first download over a network that cuts: it resumes from its stored point by itself, with a
// growing delay when a try brings nothing, says "Reconnexion…" and what is kept while it waits,
// and ends with every row of every resource; the workspace's status bar says the local copy is
// incomplete until then, and a synchronisation pulls what is missing first.
#include "ui/api/outils.h"
#include "ui/cadre/chargement.h"

#include "soutien/clavier_souris.h"
#include "synchro/instantane.h"
#include "ui/kit/widgets.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using essai::CODE;
using essai::laisser_passer;
using soutien::InstanceDemo;

TEST(Reprise, LeDelaiDoubleDeUneSecondeATrenteEtLaPremiereRepriseEstImmediate) {
    const std::vector<std::pair<int, int>> cas = {{0, 0},     {1, 1000},  {2, 2000},  {3, 4000},  {4, 8000},
                                                  {5, 16000}, {6, 30000}, {7, 30000}, {50, 30000}};
    for (const auto& [echecs, attendu] : cas) EXPECT_EQ(chargement::delai_de_reprise_ms(echecs), attendu) << echecs;
}

TEST(Reprise, UnInstantaneCoupeToutesLesQuelquesLignesVientEnEntierSansQuOnTouche) {
    InstanceDemo instance;
    instance.couper_l_instantane(6);
    soutien::DossierTemporaire dossier;
    soutien::HorlogeFactice horloge;
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    const capacites::Capacites c = api::instance::lire_capacites(client);
    ASSERT_TRUE(c.sert(instantane::FONCTION));
    const QString cle = QStringLiteral("prof");

    // The screen as the window builds it, with a clock that does not wait for real.
    chargement::EcranPremierChargement ecran(&client, dossier.chemin(), cle, c.ressources, nullptr, c.revision, true);
    ecran.horloge = &horloge;
    int termines = 0;
    ecran.demarrer();
    QPointer<chargement::Telechargement> fil = ecran.fil;
    // As the workspace does once it follows the thread.
    QObject::connect(&ecran, &chargement::EcranPremierChargement::termine, [&] {
        ++termines;
        if (fil) fil->repris();
    });
    ASSERT_FALSE(fil.isNull());
    int reprises = 0;
    QStringList etapes;
    bool entrer_offert = true;
    bool reessayer_cache = true;
    QObject::connect(fil.data(), &chargement::Telechargement::reconnexion, &ecran, [&](int lignes, int, int) {
        ++reprises;
        etapes << ecran.etape->text();
        entrer_offert = entrer_offert && ecran.bouton_entrer->isVisibleTo(&ecran);
        reessayer_cache = reessayer_cache && !ecran.bouton_reessayer->isVisibleTo(&ecran);
        if (lignes > 0) {
            EXPECT_TRUE(ecran.message->text().contains(QStringLiteral("gardé"))) << ecran.message->text().toStdString();
        }
    });
    bool complet = false;
    QString message;
    QObject::connect(fil.data(), &chargement::Telechargement::fini, &ecran, [&](bool c_, int, int, const QString& m) {
        complet = c_;
        message = m;
    });
    // The essential moment hands the thread over: the test listens to it to its end.
    ASSERT_TRUE(terrain::attendre([&] { return fil.isNull() || fil->isFinished(); }));
    laisser_passer();

    EXPECT_GT(reprises, 2);
    EXPECT_TRUE(etapes.size() > 0 && etapes.filter(QStringLiteral("Reconnexion…")).size() == etapes.size())
        << etapes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(entrer_offert);
    EXPECT_TRUE(reessayer_cache);
    EXPECT_TRUE(complet) << message.toStdString();
    EXPECT_GE(termines, 1);
    // Every resumed try started at once: each brought rows.
    EXPECT_EQ(horloge.attendu_ms(), 0);
    client.fermer();

    instance.couper_l_instantane(0);
    const terrain::Comparaison comparaison = terrain::comparer(instance, dossier.chemin(), cle);
    EXPECT_GT(comparaison.comparees, 10);
    EXPECT_TRUE(comparaison.ecart.isEmpty()) << comparaison.ecart.toStdString();
    miroir::Miroir m(dossier.chemin(), cle);
    EXPECT_TRUE(chargement::manquantes(m, c.ressources).isEmpty());
    m.fermer();
}

TEST(Reprise, SansReponseLesEssaisAttendentDeToujoursPlusEtFinissentParLeDire) {
    // An instance that stops answering after the sign-in: every try brings nothing.
    InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    soutien::HorlogeFactice horloge;
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    const capacites::Capacites c = api::instance::lire_capacites(client);
    instance.poser_pannes(0, 1.0, 0.0);

    chargement::Telechargement fil(client, dossier.chemin(), QStringLiteral("prof"), c.ressources, nullptr, c.revision,
                                   true, horloge);
    QList<int> delais;
    QObject::connect(
        &fil, &chargement::Telechargement::reconnexion, &fil, [&](int, int, int delai) { delais << delai; },
        Qt::DirectConnection);
    bool complet = true;
    QString message;
    QObject::connect(
        &fil, &chargement::Telechargement::fini, &fil,
        [&](bool c_, int, int, const QString& m) {
            complet = c_;
            message = m;
        },
        Qt::DirectConnection);
    fil.start();
    ASSERT_TRUE(terrain::attendre([&] { return fil.isFinished(); }));
    fil.wait();
    EXPECT_FALSE(complet);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Une partie n'a pas pu venir ("))) << message.toStdString();
    ASSERT_EQ(delais.size(), chargement::ESSAIS_SANS_PROGRES - 1);
    for (int i = 0; i < delais.size(); ++i) EXPECT_EQ(delais[i], chargement::delai_de_reprise_ms(i + 1)) << i;
    qint64 total = 0;
    for (int d : delais) total += d;
    EXPECT_GE(horloge.attendu_ms(), total);
    client.fermer();
}

TEST(Reprise, LaBarreDitLaCopieIncompleteJusquALaFinEtLaSynchroCommenceParCeQuiManque) {
    // The bar alone: the incomplete copy replaces "En ligne" and is added to any other state.
    {
        widgets::BarreEtat barre;
        barre.liaison(QStringLiteral("en-ligne"), QStringLiteral("En ligne · 145 325 reçues"));
        barre.copie_incomplete(true);
        EXPECT_TRUE(barre.texte().startsWith(QStringLiteral("● Copie locale incomplète · 145 325 reçues")))
            << barre.texte().toStdString();
        EXPECT_FALSE(barre.texte().contains(QStringLiteral("En ligne")));
        barre.liaison(QStringLiteral("hors-ligne"), QStringLiteral("Hors ligne · la file attend"));
        EXPECT_TRUE(barre.texte().contains(QStringLiteral("copie locale incomplète"))) << barre.texte().toStdString();
        barre.copie_incomplete(false);
        EXPECT_FALSE(barre.texte().contains(QStringLiteral("incomplète")));
        barre.liaison(QStringLiteral("en-ligne"), QStringLiteral("En ligne · à jour"));
        EXPECT_TRUE(barre.texte().startsWith(QStringLiteral("● En ligne · à jour")));
    }

    // The whole window: the school stops answering once signed in; the person enters while the
    // download reconnects. The workspace says that its copy is incomplete until the download,
    // handed over and still trying, has brought everything.
    InstanceDemo instance;
    essai::Poste poste(instance);
    Fenetre& fenetre = poste.ouvrir();
    poste.connecter();
    instance.poser_pannes(0, 1.0, 0.0);
    poste.taper(CODE);
    auto* premier = essai::page<chargement::EcranPremierChargement>(fenetre);
    ASSERT_NE(premier, nullptr);
    ASSERT_TRUE(terrain::attendre([&] { return premier->etape->text() == QStringLiteral("Reconnexion…"); }));
    ASSERT_TRUE(premier->bouton_entrer->isVisibleTo(premier));
    soutien::cliquer(premier->bouton_entrer);
    ASSERT_TRUE(terrain::attendre([&] { return essai::page<espace::Espace>(fenetre) != nullptr; }));
    espace::Espace* espace = essai::page<espace::Espace>(fenetre);
    ASSERT_TRUE(chargement::en_cours(espace->fil_synchro));
    EXPECT_TRUE(espace->barre->texte().contains(QStringLiteral("copie locale incomplète")))
        << espace->barre->texte().toStdString();
    instance.poser_pannes(0, 0.0, 0.0);
    ASSERT_TRUE(terrain::attendre([&] { return !chargement::en_cours(espace->fil_synchro); }));
    laisser_passer();
    poste.attendre_la_synchro();  // the synchronisation asked for during the download
    EXPECT_FALSE(espace->barre->texte().contains(QStringLiteral("ncomplète"))) << espace->barre->texte().toStdString();
    instance.couper_l_instantane(0);
    const terrain::Comparaison comparaison = terrain::comparer(instance, poste.dossier.chemin(), fenetre.compte);
    EXPECT_TRUE(comparaison.ecart.isEmpty()) << comparaison.ecart.toStdString();

    // A mirror that lost a resource: the bar says it, and the next synchronisation starts there.
    const QString perdue = fenetre.capacites.ressources.last();
    fenetre.miroir->oublier_depuis(perdue);
    EXPECT_EQ(chargement::manquantes(*fenetre.miroir, fenetre.capacites.ressources), QStringList{perdue});
    // The synchronisation's key: the copy checked as it starts, before its thread has run.
    QApplication::setActiveWindow(&fenetre);
    QTest::keyClick(espace, Qt::Key_F9);
    EXPECT_TRUE(espace->barre->texte().contains(QStringLiteral("ncomplète")));
    QStringList ordre;
    auto* synchro = qobject_cast<chargement::Synchronisation*>(espace->fil_synchro.data());
    ASSERT_NE(synchro, nullptr);
    ordre = synchro->ressources;
    ASSERT_FALSE(ordre.isEmpty());
    EXPECT_EQ(ordre.first(), perdue);
    EXPECT_EQ(ordre.size(), fenetre.capacites.ressources.size());
    poste.attendre_la_synchro();
    EXPECT_FALSE(espace->barre->texte().contains(QStringLiteral("ncomplète"))) << espace->barre->texte().toStdString();
}

TEST(Reprise, EntrerPendantLaReconnexionConfieLeFilALEspaceQuiLeSuit) {
    InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    const capacites::Capacites c = api::instance::lire_capacites(client);
    instance.poser_pannes(0, 1.0, 0.0);  // every try fails: the thread waits between them

    chargement::EcranPremierChargement ecran(&client, dossier.chemin(), QStringLiteral("prof"), c.ressources, nullptr,
                                             c.revision, true);
    int termines = 0;
    QObject::connect(&ecran, &chargement::EcranPremierChargement::termine, [&] { ++termines; });
    ecran.demarrer();
    ASSERT_TRUE(terrain::attendre([&] { return ecran.etape->text() == QStringLiteral("Reconnexion…"); }));
    EXPECT_TRUE(ecran.bouton_entrer->isVisibleTo(&ecran));
    soutien::montrer(ecran);
    soutien::cliquer(ecran.bouton_entrer);
    EXPECT_EQ(termines, 1);
    QPointer<chargement::Telechargement> fil = ecran.confier_le_fil();
    ASSERT_FALSE(fil.isNull());
    EXPECT_TRUE(fil->isRunning());
    EXPECT_TRUE(ecran.fil.isNull());
    // The one who takes it hears its end: it waits for `repris`, then reports.
    bool bilan = false;
    QObject::connect(fil.data(), &chargement::Telechargement::bilan, &ecran,
                     [&](const synchro::Rapport&) { bilan = true; });
    fil->repris();
    instance.poser_pannes(0, 0.0, 0.0);
    ASSERT_TRUE(terrain::attendre([&] { return bilan; }));
    chargement::arreter(QPointer<QThread>(fil.data()));
    laisser_passer();
    client.fermer();
    miroir::Miroir m(dossier.chemin(), QStringLiteral("prof"));
    EXPECT_TRUE(chargement::manquantes(m, c.ressources).isEmpty());
    m.fermer();
}
