// CTest label: rien_ne_se_perd
// The network wait gives the window back: a click and a key made while a request waits are acted
// on after it, never dropped; against a demo instance stopped with SIGSTOP, that click cuts the
// request at once (it ends with HorsLigne long before its read time), and so does the pill's
// « Annuler », whose own press reaches nothing under it.
#include "fenetre_d_essai.h"
#include "soutien/instance_arretee.h"

#include "api/client.h"
#include "socle/erreurs.h"
#include "soutien/attente.h"
#include "soutien/instance_demo.h"
#include "ui/kit/occupation.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using essai::Fenetre;

using soutien::Arret;

// Well under the read time (30 s) of an uncut request, and generous on a loaded machine.
constexpr qint64 BIEN_AVANT_LA_LECTURE_MS = 10000;

// The client's waits go through the window's wait for the life of this object.
struct AttenteDeLaFenetre {
    AttenteDeLaFenetre() { api::client::poser_l_attente(occupation::attendre); }
    ~AttenteDeLaFenetre() { api::client::poser_l_attente({}); }
};

}  // namespace

TEST(AttenteRendue, UnClicEtUneToucheFaitsPendantLAttenteSontFaitsApres) {
    Fenetre f;
    QSemaphore feu;
    bool poste = false;
    bool livre_pendant = true;
    QTimer guet;
    guet.setInterval(5);
    QObject::connect(&guet, &QTimer::timeout, &guet, [&] {
        if (!poste) {
            essai::taper(f);
            essai::cliquer(f);
            poste = true;
            return;
        }
        // The exchange still runs: nothing reached the window yet.
        livre_pendant = f.clics != 0 || !f.saisie->text().isEmpty();
        guet.stop();
        feu.release();
    });
    guet.start();
    const int r = occupation::attendre_resultat([&] {
        feu.acquire();
        return 7;
    });
    EXPECT_EQ(r, 7);
    EXPECT_FALSE(livre_pendant);
    ASSERT_TRUE(soutien::attendre([&] { return f.clics == 1 && f.saisie->text() == QStringLiteral("a"); }, 10000))
        << f.clics << " « " << f.saisie->text().toStdString() << " »";
}

TEST(AttenteRendue, SansReponseLeClicCoupeLaRequeteEtEstFaitApres) {
    soutien::InstanceDemo instance;
    AttenteDeLaFenetre attente;
    Fenetre f;
    api::client::ClientApi client(instance.racine_api());
    ASSERT_NO_THROW(client.get(QStringLiteral("/capacites/"), {}, false));
    const Arret arret(instance.pid());
    QTimer::singleShot(300, &f, [&f] { essai::cliquer(f); });
    QElapsedTimer montre;
    montre.start();
    EXPECT_THROW(client.get(QStringLiteral("/capacites/"), {}, false), HorsLigne);
    EXPECT_LT(montre.elapsed(), BIEN_AVANT_LA_LECTURE_MS);
    ASSERT_TRUE(soutien::attendre([&] { return f.clics == 1; }, 10000));
}

TEST(AttenteRendue, LAnnulerDeLaPastilleCoupeLaRequeteSansCliquerDessous) {
    soutien::InstanceDemo instance;
    AttenteDeLaFenetre attente;
    Fenetre f;
    api::client::ClientApi client(instance.racine_api());
    ASSERT_NO_THROW(client.get(QStringLiteral("/capacites/"), {}, false));
    const Arret arret(instance.pid());
    bool vu = false;
    QTimer guet;
    guet.setInterval(10);
    QObject::connect(&guet, &QTimer::timeout, &guet, [&] {
        for (occupation::Voile* v : essai::voiles(f)) {
            if (!v->isVisible() || !v->bouton_annuler || !v->bouton_annuler->isVisible()) continue;
            vu = v->bouton_annuler->text() == occupation::ANNULER;
            guet.stop();
            QTest::mouseClick(v->bouton_annuler, Qt::LeftButton);
            return;
        }
    });
    guet.start();
    QElapsedTimer montre;
    montre.start();
    EXPECT_THROW(client.get(QStringLiteral("/capacites/"), {}, false), HorsLigne);
    EXPECT_LT(montre.elapsed(), BIEN_AVANT_LA_LECTURE_MS);
    EXPECT_TRUE(vu);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(f.clics, 0);
    essai::vider_les_suppressions();
}
