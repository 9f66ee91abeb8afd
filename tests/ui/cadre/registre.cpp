// CTest label: fond
// The kept-thread registry, the labels of resources, the replay turn of an account, and the two
// threads' ends when the local base does not open or there is nothing to do.
#include "catalogue/ressources.h"
#include "soutien/fond.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "ui/cadre/chargement.h"

#include <QElapsedTimer>
#include <QPointer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using chargement::en_cours;
using soutien::DossierTemporaire;

// A thread that runs until it is asked to stop, or (`sourd`) until the test lets it go.
QThread* fil_de_test(std::atomic<bool>& liberer, bool sourd) {
    return QThread::create([&liberer, sourd] {
        while (!liberer && (sourd || !QThread::currentThread()->isInterruptionRequested())) QThread::msleep(2);
    });
}

TEST(Registre, UnFilGardeVitJusquASaFinPuisEstDetruitEtLuCommeAbsent) {
    EXPECT_FALSE(en_cours(QPointer<QThread>()));
    chargement::arreter(QPointer<QThread>());  // nothing to do, no failure

    std::atomic<bool> liberer{false};
    QPointer<QThread> obeissant = chargement::garder(fil_de_test(liberer, false));
    QPointer<QThread> sourd = chargement::garder(fil_de_test(liberer, true));
    obeissant->start();
    sourd->start();
    EXPECT_TRUE(en_cours(obeissant));
    EXPECT_TRUE(en_cours(sourd));

    // Every kept thread is asked and awaited, one after the other: the one that obeys ends; the
    // one that does not is left running, still kept, after its wait.
    QElapsedTimer montre;
    montre.start();
    chargement::arreter_tous(200);
    EXPECT_LT(montre.elapsed(), 5000);
    EXPECT_TRUE(obeissant.isNull() || obeissant->isFinished());
    ASSERT_FALSE(sourd.isNull());
    EXPECT_TRUE(sourd->isRunning());
    ASSERT_TRUE(fond::attendre_que([&] { return obeissant.isNull(); }));
    EXPECT_FALSE(en_cours(obeissant));
    EXPECT_FALSE(sourd.isNull());

    // Once it ends it is released and deleted on the window thread; it then reads as absent.
    liberer = true;
    ASSERT_TRUE(fond::attendre_que([&] { return sourd.isNull(); }));
    EXPECT_FALSE(en_cours(sourd));
    montre.restart();
    chargement::arreter_tous();  // nothing kept: returns at once
    EXPECT_LT(montre.elapsed(), 1000);
}

TEST(Registre, UnFilFiniNEstNiInterrompuNiAttendu) {
    std::atomic<bool> liberer{true};
    QThread* fil = chargement::garder(fil_de_test(liberer, false));
    QPointer<QThread> garde = fil;
    fil->start();
    ASSERT_TRUE(fil->wait(5000));
    chargement::arreter(garde);
    ASSERT_FALSE(garde.isNull());
    EXPECT_FALSE(garde->isInterruptionRequested());
    ASSERT_TRUE(fond::attendre_que([&] { return garde.isNull(); }));
}

TEST(Registre, LibelleDUneRessourceConnueOuNon) {
    EXPECT_EQ(chargement::libelle_de(QStringLiteral("eleves")), ressources::trouver(u"eleves")->titre);
    EXPECT_EQ(chargement::libelle_de(QStringLiteral("LMD-types-Nouveaux")), QStringLiteral("Lmd types nouveaux"));
    EXPECT_EQ(chargement::libelle_de(QString()), QString());
}

TEST(TourDeRejeu, UnSeulRejeuParCompteDansToutLeProcessus) {
    DossierTemporaire dossier;
    attente::FileDattente premiere(dossier.chemin(), QStringLiteral("ecole|ana"));
    // The same queue through another spelling of its folder, in another connection.
    attente::FileDattente meme(dossier.chemin() + QStringLiteral("/./"), QStringLiteral("ecole|ana"));
    attente::FileDattente autre_compte(dossier.chemin(), QStringLiteral("ecole|bea"));

    std::optional<attente::TourDeRejeu> tour;
    tour.emplace(premiere);
    ASSERT_TRUE(tour->pris());
    EXPECT_TRUE(attente::TourDeRejeu::occupe(meme));
    EXPECT_FALSE(attente::TourDeRejeu::occupe(autre_compte));
    {
        const attente::TourDeRejeu autre(autre_compte);  // another account never waits
        EXPECT_TRUE(autre.pris());
    }

    // A second replay of the account waits; a stop ends its wait without the turn.
    std::atomic<bool> arret{false};
    std::atomic<int> etat{0};  // 1: gave up, 2: took the turn
    std::thread second([&] {
        const attente::TourDeRejeu t(meme, [&] { return arret.load(); });
        etat = t.pris() ? 2 : 1;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(etat.load(), 0);
    arret = true;
    second.join();
    EXPECT_EQ(etat.load(), 1);
    EXPECT_TRUE(attente::TourDeRejeu::occupe(premiere));

    // Without a stop it takes the turn as soon as the first replay gives it back.
    etat = 0;
    std::thread troisieme([&] {
        const attente::TourDeRejeu t(meme);
        etat = t.pris() ? 2 : 1;
    });
    tour.reset();
    troisieme.join();
    EXPECT_EQ(etat.load(), 2);
    EXPECT_FALSE(attente::TourDeRejeu::occupe(premiere));
}

// A data folder where no base can be made: a plain file.
struct DossierImpossible {
    DossierTemporaire parent;
    QString chemin = parent.fichier(QStringLiteral("pas-un-dossier"));
    DossierImpossible() { parent.ecrire(QStringLiteral("pas-un-dossier"), "x"); }
};

TEST(Telechargement, UneBaseQuiNeSOuvrePasFinitEnEchecPuisDonneSonBilan) {
    DossierImpossible dossier;
    api::client::ClientApi client(QStringLiteral("http://127.0.0.1:9/api/v1"));
    auto* fil = chargement::garder(new chargement::Telechargement(client, dossier.chemin, QStringLiteral("ecole|ana"),
                                                                  {QStringLiteral("eleves")}, nullptr, 0, true));
    QStringList ordre;
    bool complet = true;
    int ressources = -1, lignes = -1;
    QString message;
    QObject::connect(fil, &chargement::Telechargement::avance, [&] { ordre << QStringLiteral("avance"); });
    QObject::connect(fil, &chargement::Telechargement::fini, [&](bool c, int r, int l, const QString& m) {
        ordre << QStringLiteral("fini");
        complet = c;
        ressources = r;
        lignes = l;
        message = m;
    });
    QObject::connect(fil, &chargement::Telechargement::bilan, [&](const synchro::Rapport& rapport) {
        ordre << QStringLiteral("bilan");
        EXPECT_TRUE(rapport.erreurs.isEmpty());
        EXPECT_FALSE(rapport.hors_ligne);
    });
    fil->start();
    ASSERT_TRUE(fond::attendre_que([&] { return ordre.size() == 2; }));
    EXPECT_EQ(ordre, QStringList({QStringLiteral("fini"), QStringLiteral("bilan")}));
    EXPECT_FALSE(complet);
    EXPECT_EQ(ressources, 0);
    EXPECT_EQ(lignes, 0);
    EXPECT_TRUE(message.startsWith(QStringLiteral("La base de ce poste ne s'ouvre pas : "))) << message.toStdString();
}

TEST(Synchronisation, UneBaseQuiNeSOuvrePasDonneUneSeuleLigneDErreur) {
    DossierImpossible dossier;
    api::client::ClientApi client(QStringLiteral("http://127.0.0.1:9/api/v1"));
    auto* fil = chargement::garder(new chargement::Synchronisation(client, dossier.chemin, QStringLiteral("ecole|ana"),
                                                                   {QStringLiteral("eleves")}));
    std::optional<synchro::Rapport> fin;
    QObject::connect(fil, &chargement::Synchronisation::fini, [&](const synchro::Rapport& r) { fin = r; });
    fil->start();
    ASSERT_TRUE(fond::attendre_que([&] { return fin.has_value(); }));
    ASSERT_EQ(fin->erreurs.size(), 1);
    EXPECT_TRUE(fin->erreurs[0].startsWith(QStringLiteral("Synchronisation interrompue : ")));
    EXPECT_EQ(fin->envoyees + fin->tirees + fin->ressources, 0);
}

TEST(Synchronisation, SansRessourceEtSansFileRienNEstFaitNiDit) {
    DossierTemporaire dossier;
    api::client::ClientApi client(QStringLiteral("http://127.0.0.1:9/api/v1"));
    auto* fil =
        chargement::garder(new chargement::Synchronisation(client, dossier.chemin(), QStringLiteral("ecole|ana"), {}));
    int avances = 0;
    std::optional<synchro::Rapport> fin;
    QObject::connect(fil, &chargement::Synchronisation::avance, [&] { ++avances; });
    QObject::connect(fil, &chargement::Synchronisation::fini, [&](const synchro::Rapport& r) { fin = r; });
    QPointer<QThread> garde = fil;
    fil->start();
    ASSERT_TRUE(fond::attendre_que([&] { return fin.has_value() && garde.isNull(); }));
    EXPECT_EQ(avances, 0);
    EXPECT_TRUE(fin->erreurs.isEmpty());
    EXPECT_FALSE(fin->a_travaille());
    EXPECT_TRUE(fin->libelle().isEmpty());
    // The queue was opened (the base exists), then closed with the rest.
    EXPECT_TRUE(dossier.existe(QStringLiteral("base-locale.sqlite3")));
}

}  // namespace
