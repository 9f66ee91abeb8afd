// CTest label: rien_ne_se_perd
// Nobody waits on a silent server: against a demo instance stopped with SIGSTOP (its port still
// takes connections, nothing answers), an exchange cut from another thread, by the cut of its
// thread or by its client, ends at once with HorsLigne rather than at its read time; a client
// that knows its link lost waits no longer than a short try, and a write then takes the queue's
// road at once.
#include "api/client.h"
#include "api/envoi.h"
#include "socle/erreurs.h"
#include "soutien/instance_arretee.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <thread>

namespace {

using api::client::ClientApi;

using soutien::Arret;

// Well under the read time (30 s) an uncut exchange would wait, and generous on a loaded machine.
constexpr qint64 BIEN_AVANT_LA_LECTURE_MS = 10000;
// How long the exchange is left waiting before it is cut.
constexpr int AVANT_LA_COUPE_MS = 400;

}  // namespace

TEST(Coupe, UnEchangeSansReponseSeCoupeDUnAutreFil) {
    soutien::InstanceDemo instance;
    struct Cas {
        const char* nom;
        // Runs the exchange on the calling thread; `couper` is called from another thread.
        std::function<void(ClientApi&, api::client::Coupe&)> echanger;
        std::function<void(ClientApi&, api::client::Coupe&)> couper;
    };
    const Cas cas[] = {
        {"la coupe du fil",
         [](ClientApi& c, api::client::Coupe& coupe) {
             const api::client::SousCoupe sous(coupe);
             c.get(QStringLiteral("/capacites/"), {}, false);
         },
         [](ClientApi&, api::client::Coupe& coupe) { coupe.couper(); }},
        {"le client", [](ClientApi& c, api::client::Coupe&) { c.get(QStringLiteral("/capacites/"), {}, false); },
         [](ClientApi& c, api::client::Coupe&) { c.couper(); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        ClientApi client(instance.racine_api());
        // The connection is open and kept: the cut must shut a socket curl already holds.
        ASSERT_NO_THROW(client.get(QStringLiteral("/capacites/"), {}, false));
        api::client::Coupe coupe;
        const Arret arret(instance.pid());
        QElapsedTimer montre;
        montre.start();
        std::promise<void> parti;
        std::thread coupeur([&] {
            parti.get_future().wait();
            std::this_thread::sleep_for(std::chrono::milliseconds(AVANT_LA_COUPE_MS));
            c.couper(client, coupe);
        });
        bool hors_ligne = false;
        parti.set_value();
        try {
            c.echanger(client, coupe);
        } catch (const HorsLigne&) {
            hors_ligne = true;
        }
        const qint64 ecoule = montre.elapsed();
        coupeur.join();
        EXPECT_TRUE(hors_ligne);
        EXPECT_GE(ecoule, AVANT_LA_COUPE_MS - 50);  // it did wait for the server until the cut
        EXPECT_LT(ecoule, BIEN_AVANT_LA_LECTURE_MS);
    }
}

TEST(Coupe, UneCoupeDuClientNeTouchePasLEchangeSuivant) {
    soutien::InstanceDemo instance;
    ClientApi client(instance.racine_api());
    client.couper();  // nothing under way: nothing to cut
    const Json capacites = client.get(QStringLiteral("/capacites/"), {}, false);
    EXPECT_TRUE(capacites.is_object());
}

TEST(Coupe, LiaisonPerdueUneEcritureVaDansLaFileSansToucherLeServeur) {
    soutien::InstanceDemo instance;
    ClientApi client = soutien::connecte(instance, instance.identifiant(), instance.mot_de_passe());
    soutien::DossierTemporaire dossier;
    attente::FileDattente file(dossier.chemin(), instance.identifiant());
    const QString nom = QStringLiteral("Niveau gardé sans réseau");
    {
        const Arret arret(instance.pid());
        client.poser_liaison_perdue(true);
        QElapsedTimer montre;
        montre.start();
        api::envoi::Geste geste;
        geste.libelle = nom;
        geste.methode = QStringLiteral("POST");
        geste.url = QStringLiteral("/ressources/niveaux/");
        geste.corps = Json{{"nom", json::utf8(nom)}, {"ordre", 97}};
        const api::envoi::Resultat r = api::envoi::poser(client, file, geste);
        EXPECT_TRUE(r.differe);
        EXPECT_FALSE(r.envoye);
        EXPECT_LT(montre.elapsed(), BIEN_AVANT_LA_LECTURE_MS);
        EXPECT_EQ(file.nombre(), 1);
        // Its copy, for another thread, asks the network: here the server is silent, so only the
        // absence of the flag is looked at.
        EXPECT_FALSE(client.copie().liaison_perdue());
    }
    // The instance going on again holds the write once at most (it may read the short try made
    // while it was silent): the queue has it, for a replay the server takes as the same write.
    const soutien::InstanceDemo::Reponse lus = instance.appeler(
        QStringLiteral("GET"), QStringLiteral("/ressources/niveaux/?taille=1000"), nullptr, instance.jeton());
    ASSERT_EQ(lus.statut, 200);
    int tenus = 0;
    for (const Json& l : lus.json.value("results", Json::array()))
        if (json::chaine(l.value("nom", Json(""))) == nom) ++tenus;
    EXPECT_LE(tenus, 1);
    // Known back, the client reaches the server again.
    client.poser_liaison_perdue(false);
    EXPECT_TRUE(client.get(QStringLiteral("/capacites/"), {}, false).is_object());
    file.fermer();
}
