// CTest label: grande_ecole_sans_attente
// « Se déconnecter » shows « Connexion » at once and empties the account's local copy beside the
// window: the copy's rows are deleted on a thread of their own while the sign-in screen already
// answers the keyboard, none on the window thread; an opening of the same account's copy meanwhile
// waits for the end (it never reads a half-emptied copy), and the copy is empty once it has ended,
// another account's rows kept.
#include "socle/json.h"
#include "soutien/attente.h"
#include "soutien/clavier_souris.h"
#include "soutien/poste_du_compte.h"
#include "soutien/traces_sql.h"
#include "stockage/miroir.h"
#include "ui/cadre/connexion.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <atomic>
#include <thread>
#include <vector>

using essai::laisser_passer;
using essai::Poste;

namespace {

const QString AUTRE = QStringLiteral("http://ailleurs.example|quelqu-un");

}  // namespace

TEST(DeconnexionACote, ConnexionSeMontreEtLaCopieSeVideHorsDeLaFenetre) {
    soutien::traces_sql::installer();
    soutien::InstanceDemo instance(essai::petite_ecole());
    Poste poste(instance);
    Fenetre& fenetre = poste.ouvrir_avec_un_code();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const QString dossier = poste.dossier.chemin();
    const QString cle = poste.cle();
    // The account's pupils in its copy, and another account's beside them in the same base.
    poste.poser_des_eleves(50, "Traoré");
    {
        miroir::Miroir autre(dossier, AUTRE);
        autre.poser(QStringLiteral("eleves"), std::vector<Json>{Json{{"id", "x1"}, {"nom", "Bah"}}});
        autre.fermer();
    }
    ASSERT_EQ(essai::eleves_du_dossier(dossier, cle), 50);

    // Signed out from the palette; the emptying held at its first deletion of the copy's rows.
    soutien::traces_sql::commencer("DELETE FROM r_");
    poste.deconnecter();
    ASSERT_TRUE(soutien::attendre([] { return soutien::traces_sql::tenue(); }, 60000))
        << "the copy's rows are not deleted beside the window";
    auto* connexion = essai::page<ui::connexion::EcranConnexion>(fenetre);
    ASSERT_NE(connexion, nullptr) << "« Connexion » waits for the emptying";
    EXPECT_FALSE(fenetre.miroir);
    // The sign-in screen answers the keyboard meanwhile.
    QApplication::setActiveWindow(&fenetre);
    soutien::taper(connexion->identifiant, QStringLiteral("awa"));
    EXPECT_EQ(connexion->identifiant->text(), QStringLiteral("awa"));

    // An opening of the account's copy meanwhile waits for the end of the emptying.
    std::atomic<bool> ouverte{false};
    std::atomic<long long> lus{-1};
    std::thread lecteur([&] {
        lus = essai::eleves_du_dossier(dossier, cle);
        ouverte = true;
    });
    for (int i = 0; i < 30; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(ouverte.load()) << "the copy was opened while its rows were being deleted";
    soutien::traces_sql::ouvrir();
    lecteur.join();
    const std::vector<soutien::traces_sql::Pas> pas = soutien::traces_sql::finir();
    EXPECT_EQ(lus.load(), 0) << "the opening read a copy not yet emptied";

    // None of the copy's rows deleted on the window thread; the other account's kept.
    int a_cote = 0;
    for (const soutien::traces_sql::Pas& p : pas) {
        if (p.ligne || p.fin || !p.sql.starts_with("DELETE FROM r_")) continue;
        EXPECT_NE(p.fil, std::this_thread::get_id()) << p.sql;
        ++a_cote;
    }
    EXPECT_GT(a_cote, 0);
    EXPECT_EQ(essai::eleves_du_dossier(dossier, cle), 0);
    EXPECT_EQ(essai::eleves_du_dossier(dossier, AUTRE), 1);
    laisser_passer();
}
