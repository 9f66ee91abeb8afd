// CTest label: rien_ne_se_perd
// One workstation per data folder: the real program started a second time on the folder the first
// holds says so in French and ends, the first bringing its window forward and running on; the
// first gone, a start on the same folder is a workstation again.
#include "soutien/enfant.h"
#include "soutien/soutien.h"

#include <QDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString DONNEES = QStringLiteral("Mirevo Bureau");
const QString DEJA_OUVERT = QStringLiteral("Mirevo Ostrane est déjà ouvert sur ce poste avec ce dossier de données");
const QString PREMIER_PLAN = QStringLiteral("la fenêtre est mise au premier plan");

int occurrences(const QString& texte, const QString& motif) { return static_cast<int>(texte.count(motif)); }

}  // namespace

TEST(SecondPoste, UnSecondLancementSurLeMemeDossierLeDitEtLePremierPasseDevant) {
    soutien::DossierTemporaire racine;
    const QString journal = racine.fichier(DONNEES) + QStringLiteral("/journal/mirevo-bureau.log");
    const auto lu = [&] { return soutien::lire_fichier(journal); };
    const QProcessEnvironment env = soutien::environnement_enfant(racine.chemin());

    soutien::Enfant premier(soutien::programme_bureau(), {}, env);
    ASSERT_TRUE(premier.attendre_que([&] { return occurrences(lu(), QStringLiteral(" démarré.\n")) == 1; }, 60000))
        << lu().toStdString();

    soutien::Enfant second(soutien::programme_bureau(), {}, env);
    ASSERT_TRUE(second.attendre_que([&] { return lu().contains(DEJA_OUVERT) && lu().contains(PREMIER_PLAN); }, 60000))
        << lu().toStdString();
    // The second built no workstation of its own.
    EXPECT_EQ(occurrences(lu(), QStringLiteral(" démarré.\n")), 1);
    // Its sentence is left on show; it goes with the session's end.
    second.signaler(SIGTERM);
    const soutien::Issue fin_du_second = second.fin(30000);
    ASSERT_TRUE(fin_du_second.termine);
    EXPECT_EQ(fin_du_second.code, 0);
    EXPECT_TRUE(QString::fromUtf8(fin_du_second.erreurs).contains(DEJA_OUVERT)) << fin_du_second.erreurs.constData();

    // The first runs on.
    EXPECT_FALSE(lu().contains(QStringLiteral("Mirevo Ostrane arrêté")));
    premier.signaler(SIGTERM);
    const soutien::Issue fin_du_premier = premier.fin(30000);
    ASSERT_TRUE(fin_du_premier.termine);
    EXPECT_EQ(fin_du_premier.code, 0);

    // The folder free again, a start there is a workstation.
    soutien::Enfant troisieme(soutien::programme_bureau(), {}, env);
    ASSERT_TRUE(troisieme.attendre_que([&] { return occurrences(lu(), QStringLiteral(" démarré.\n")) == 2; }, 60000))
        << lu().toStdString();
    EXPECT_EQ(occurrences(lu(), DEJA_OUVERT), 1);
    troisieme.signaler(SIGTERM);
    EXPECT_TRUE(troisieme.fin(30000).termine);
}
