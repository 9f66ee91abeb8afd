// CTest label: journal
// The network wait installed at start: the request on a worker while the window thread lives.
#include "ui/kit/occupation.h"

#include "api/client.h"
#include "socle/erreurs.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(Attente, la_requete_part_sur_un_ouvrier_pendant_que_le_fil_de_la_fenetre_tourne) {
    // The request can only end once the window thread has delivered a timer: it must be looping.
    QSemaphore feu;
    bool minuterie_livree = false;
    QTimer::singleShot(0, [&] {
        minuterie_livree = true;
        feu.release();
    });
    QString nom;
    bool sur_la_fenetre = true;
    const int resultat = occupation::attendre_resultat([&] {
        nom = QThread::currentThread()->objectName();
        sur_la_fenetre = QThread::currentThread() == QCoreApplication::instance()->thread();
        feu.acquire();
        return 42;
    });
    EXPECT_EQ(resultat, 42);
    EXPECT_TRUE(minuterie_livree);
    EXPECT_EQ(nom, QStringLiteral("mirevo-requete"));
    EXPECT_FALSE(sur_la_fenetre);
}

TEST(Attente, l_echec_de_la_requete_revient_tel_quel_et_hors_fenetre_elle_part_sur_place) {
    api::client::poser_l_attente(occupation::attendre);
    try {
        api::client::attendre_la_requete([] {
            throw ErreurApi(409, QStringLiteral("Conflit"), Json{{"detail", "Conflit"}});
        });
        FAIL() << "aucun échec relevé";
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 409);
        EXPECT_EQ(e.corps, (Json{{"detail", "Conflit"}}));
    }
    std::thread::id appelant;
    std::thread::id execute;
    std::thread([&] {
        appelant = std::this_thread::get_id();
        api::client::attendre_la_requete([&] { execute = std::this_thread::get_id(); });
    }).join();
    EXPECT_EQ(execute, appelant);
    api::client::poser_l_attente({});
}

}  // namespace
