// CTest label: rien_en_vol
// A write in flight is never lost nor doubled: a program writes through the write road to the
// demo instance while the instance is silent (stopped by SIGSTOP), or while its answers are cut
// after it applied the write; the program is ended by SIGKILL or SIGTERM before any answer. The
// write is in the queue on disk; the replay that follows sends it once, and the instance, which
// recognises a write it already applied by the write's name, holds it once.
#include "api/client.h"
#include "api/envoi.h"
#include "soutien/enfant.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "synchro/synchro.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <csignal>

namespace {

const QString COMPTE = QStringLiteral("127.0.0.1|demo");

// The writes of the test: a creation whose row the server numbers itself (nothing in its body
// tells it from a second one), and a creation with an identifier drawn here.
api::envoi::Geste geste(const QString& sorte, const QString& nom) {
    api::envoi::Geste g;
    g.libelle = QStringLiteral("Nouvelle matière");
    g.methode = QStringLiteral("POST");
    g.url = QStringLiteral("/ressources/matieres/");
    g.ressource = QStringLiteral("matieres");
    g.corps = Json{{"nom", json::utf8(nom)}, {"code", json::utf8(nom.left(3).toUpper())}};
    if (sorte == QLatin1String("identifiee")) {
        const QString id = QStringLiteral("mat-") + nom.toLower();
        g.corps["id"] = json::utf8(id);
        g.identifiant = QStringLiteral("creer:") + id;
        g.objet = id;
        g.creation = true;
    }
    return g;
}

// The child: one write through the road, signed in with the token it is given; then it waits to
// be ended. `--fait` names a file it writes once the road gave its verdict.
SCENARIO_ENFANT(ecrire_en_vol) {
    QCoreApplication application(argc, argv);
    const QString racine = soutien::argument(argc, argv, QStringLiteral("racine"));
    api::client::ClientApi client(racine, api::client::Jetons(soutien::argument(argc, argv, QStringLiteral("jeton"))));
    attente::FileDattente file(soutien::argument(argc, argv, QStringLiteral("dossier")), COMPTE);
    try {
        api::envoi::poser(client, file,
                          geste(soutien::argument(argc, argv, QStringLiteral("sorte")),
                                soutien::argument(argc, argv, QStringLiteral("nom"))));
    } catch (const std::exception&) {
        return 3;
    }
    QFile fait(soutien::argument(argc, argv, QStringLiteral("fait")));
    if (!fait.open(QIODevice::WriteOnly)) return 4;
    fait.close();
    for (;;) QThread::msleep(50);
}

int combien(const soutien::InstanceDemo& instance, const QString& nom) {
    int n = 0;
    for (const Json& l : instance.lignes(QStringLiteral("matieres")))
        if (json::chaine(l.value("nom", Json())) == nom) ++n;
    return n;
}

TEST(EcritureEnVol, une_ecriture_sans_reponse_au_moment_d_un_kill_ou_d_un_sigterm_arrive_une_fois) {
    soutien::InstanceDemo instance;
    struct Cas {
        const char* sorte;
        int signal;
        bool appliquee;  // the instance applied it before the end (its answer cut)
    };
    int rang = 0;
    for (const Cas& cas :
         {Cas{"numerotee", SIGKILL, false}, Cas{"numerotee", SIGTERM, false}, Cas{"numerotee", SIGKILL, true},
          Cas{"numerotee", SIGTERM, true}, Cas{"identifiee", SIGKILL, false}, Cas{"identifiee", SIGKILL, true}}) {
        const QString nom = QStringLiteral("Envol%1").arg(QChar(u'A' + rang++));
        SCOPED_TRACE(
            QStringLiteral("%1 %2 %3").arg(QLatin1String(cas.sorte)).arg(cas.signal).arg(cas.appliquee).toStdString());
        soutien::DossierTemporaire dossier;
        const QString fait = dossier.fichier(QStringLiteral("fait"));
        const QString jeton = instance.jeton();
        if (cas.appliquee)
            instance.poser_pannes(0, 0.0, 1.0);
        else
            ASSERT_EQ(::kill(static_cast<pid_t>(instance.pid()), SIGSTOP), 0);
        soutien::Enfant enfant(soutien::Enfant::moi_meme(),
                               {QStringLiteral("--enfant=ecrire_en_vol"),
                                QStringLiteral("--racine=") + instance.racine_api(), QStringLiteral("--jeton=") + jeton,
                                QStringLiteral("--dossier=") + dossier.chemin(),
                                QStringLiteral("--sorte=") + QLatin1String(cas.sorte), QStringLiteral("--nom=") + nom,
                                QStringLiteral("--fait=") + fait},
                               soutien::environnement_enfant(dossier.chemin()));
        // The write is on disk while its request waits (or, cut, once the road said so).
        attente::FileDattente file(dossier.chemin(), COMPTE);
        const bool en_file =
            enfant.attendre_que([&] { return cas.appliquee ? QFile::exists(fait) : file.nombre() == 1; }, 120000);
        EXPECT_TRUE(en_file);
        enfant.signaler(cas.signal);
        const soutien::Issue issue = enfant.fin();
        EXPECT_EQ(issue.signal, cas.signal) << issue.erreurs.constData();
        if (cas.appliquee)
            instance.poser_pannes(0, 0.0, 0.0);
        else
            ASSERT_EQ(::kill(static_cast<pid_t>(instance.pid()), SIGCONT), 0);
        ASSERT_EQ(file.nombre(), 1);
        // Cut after it applied the write, the instance holds it; woken, a silent one may still read
        // and apply the request the ended program had left in its socket, or not.
        if (cas.appliquee) {
            EXPECT_EQ(combien(instance, nom), 1);
        }

        // The next start replays the queue.
        api::client::ClientApi client = soutien::connecte(instance, instance.identifiant(), instance.mot_de_passe());
        const synchro::Rapport rapport = synchro::rejouer(client, file, nullptr);
        EXPECT_EQ(rapport.envoyees, 1);
        EXPECT_EQ(rapport.abandonnees, 0) << rapport.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(file.nombre(), 0);
        EXPECT_EQ(combien(instance, nom), 1);
    }
}

}  // namespace
