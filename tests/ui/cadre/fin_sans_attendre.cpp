// CTest label: rien_ne_se_perd
// The real program ends within three seconds of SIGTERM, SIGINT or SIGHUP, even while it waits on
// a server stopped with SIGSTOP (its port takes connections, nothing answers), and what waits in
// its queue is still there, whole, for the next start.
#include "soutien/enfant.h"
#include "soutien/instance_arretee.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/config.h"

#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString DONNEES = QStringLiteral("Mirevo Bureau");

using soutien::Arret;

// The bound is the behaviour (three seconds), with a margin for a loaded machine; an end that
// waits for the server takes thirty seconds and more.
constexpr qint64 FIN_SOUS_MS = 4500;

}  // namespace

TEST(FinSansAttendre, UnSignalFinitLeProgrammeQuiAttendUnServeurMuetEtLaFileReste) {
    soutien::InstanceDemo instance;
    for (const auto& [sig, nom] :
         {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}, std::pair{SIGHUP, "SIGHUP"}}) {
        SCOPED_TRACE(nom);
        soutien::DossierTemporaire racine;
        const QString donnees = racine.fichier(DONNEES);
        const QString journal = donnees + QStringLiteral("/journal/mirevo-bureau.log");
        QDir().mkpath(donnees);
        config::Configuration c;
        c.instance_url = instance.adresse();
        config::enregistrer(c, donnees);
        const QString compte = c.cle_compte(instance.identifiant());
        {
            attente::FileDattente file(donnees, compte);
            file.empiler(QStringLiteral("Appel — 6e A"), QStringLiteral("POST"), QStringLiteral("/appel/"),
                         Json{{"lignes", Json::array()}});
            file.empiler(QStringLiteral("Notes — Devoir"), QStringLiteral("POST"), QStringLiteral("/notes/"),
                         Json{{"notes", Json::array()}});
            file.fermer();
        }
        const Arret arret(instance.pid());
        soutien::Enfant programme(soutien::programme_bureau(), {}, soutien::environnement_enfant(racine.chemin()));
        // Its log open, its start order asks the silent server, its window not yet shown.
        ASSERT_TRUE(programme.attendre_que([&] { return QFile::exists(journal); }, 60000));
        QThread::msleep(2000);
        soutien::finir_par_le_signal(programme, sig, QString::fromLatin1(nom), journal, FIN_SOUS_MS);
        if (HasFatalFailure()) return;
        attente::FileDattente file(donnees, compte);
        EXPECT_EQ(file.nombre(), 2);
        file.fermer();
    }
}
