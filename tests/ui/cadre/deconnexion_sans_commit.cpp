// CTest label: grande_ecole_sans_delai
// « Se déconnecter » after the day's writes were sent: the window thread neither commits to the
// local base nor folds its log back (a disk flush) from the command to « Connexion »; the copy's
// emptying beside the window deletes the rows and folds the log back on its own thread.
#include "soutien/attente.h"
#include "soutien/commits.h"
#include "soutien/poste_du_compte.h"
#include "soutien/traces_sql.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "ui/cadre/connexion.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using essai::laisser_passer;
using essai::Poste;

namespace {

bool checkpoint(const soutien::traces_sql::Pas& p) {
    return !p.ligne && !p.fin && p.sql.find("wal_checkpoint") != std::string::npos;
}

}  // namespace

TEST(DeconnexionSansCommit, LaFenetreNEcritNiNeReplieLaBaseLocale) {
    soutien::commits::installer();
    soutien::traces_sql::installer();
    soutien::InstanceDemo instance(essai::petite_ecole());
    Poste poste(instance);
    Fenetre& fenetre = poste.ouvrir_avec_un_code();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const QString dossier = poste.dossier.chemin();
    const QString cle = poste.cle();
    // A day's rows in the copy, every write already sent.
    poste.poser_des_eleves(200, "Keïta");
    ASSERT_EQ(fenetre.file->nombre(), 0);
    const std::thread::id fenetre_fil = std::this_thread::get_id();

    soutien::commits::commencer();
    soutien::traces_sql::commencer();
    poste.deconnecter();
    ASSERT_TRUE(
        soutien::attendre([&] { return essai::page<ui::connexion::EcranConnexion>(fenetre) != nullptr; }, 60000));
    const std::vector<std::thread::id> au_geste = soutien::commits::finir();
    EXPECT_EQ(soutien::commits::sur(au_geste, fenetre_fil), 0) << "a commit of the local base on the window thread";

    // The copy emptied beside the window (an opening of it waits for the end).
    EXPECT_EQ(essai::eleves_du_dossier(dossier, cle), 0);
    const std::vector<soutien::traces_sql::Pas> pas = soutien::traces_sql::finir();
    int ailleurs = 0;
    for (const soutien::traces_sql::Pas& p : pas) {
        if (!checkpoint(p)) continue;
        EXPECT_NE(p.fil, fenetre_fil) << "the log folded back on the window thread: " << p.sql;
        ailleurs += p.fil != fenetre_fil ? 1 : 0;
    }
    EXPECT_GT(ailleurs, 0) << "the log of the emptied copy is never folded back";
    EXPECT_EQ(attente::FileDattente(dossier, cle).nombre(), 0);
    laisser_passer();
}
