// CTest label: oauth
// Secrets in the keyring: through the in-memory store (round trip, erasing, no manager, the
// once-only move to the account key), then once through a real Secret Service (gnome-keyring
// on a D-Bus session of its own, in a temporary home), and without any secret manager at all.
#include "api/trousseau.h"
#include "soutien/enfant.h"
#include "soutien/soutien.h"
#include "soutien/trousseau_memoire.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>

namespace trousseau = api::trousseau;
using soutien::TrousseauDeTest;

namespace {

using Entrees = QMap<QString, QString>;

// Two shapes of key for one account: the bare user name, and the same name prefixed with the
// server's host and port. Moving an entry means going from the first to the second.
const QString ANCIEN = QStringLiteral("demo");
const QString NOUVEAU = QStringLiteral("127.0.0.1:8765|demo");

}  // namespace

// Arguments that cannot name an entry are turned away before the store is reached, which the call
// count at the end proves.
TEST(Trousseau, NomOuSecretVideSansAppelerLeGestionnaire) {
    TrousseauDeTest t;
    EXPECT_TRUE(trousseau::lire(QString()).isEmpty());
    trousseau::effacer(QString());
    EXPECT_FALSE(trousseau::enregistrer(QString(), QStringLiteral("s")));
    EXPECT_FALSE(trousseau::enregistrer(QStringLiteral("k"), QString()));
    trousseau::migrer(QString(), NOUVEAU);
    trousseau::migrer(ANCIEN, QString());
    // Source and target are the same. Writing the target and then erasing the source would destroy
    // the entry, so this must do nothing.
    trousseau::migrer(ANCIEN, ANCIEN);
    EXPECT_EQ(t.magasin->appels(), 0);
}

// Follows one entry through its whole life: absent, written, replaced, erased. Writing under an
// existing name replaces the value without a prior erase.
TEST(Trousseau, AllerRetourRemplacementEtEffacement) {
    TrousseauDeTest t;
    EXPECT_TRUE(trousseau::lire(NOUVEAU).isEmpty());
    EXPECT_TRUE(trousseau::enregistrer(NOUVEAU, QStringLiteral("scellé-1")));
    EXPECT_EQ(trousseau::lire(NOUVEAU), QStringLiteral("scellé-1"));
    EXPECT_TRUE(trousseau::enregistrer(NOUVEAU, QStringLiteral("scellé-2")));
    EXPECT_EQ(trousseau::lire(NOUVEAU), QStringLiteral("scellé-2"));
    EXPECT_FALSE(trousseau::enregistrer(NOUVEAU, QString()));  // an empty secret erases nothing
    EXPECT_EQ(trousseau::lire(NOUVEAU), QStringLiteral("scellé-2"));
    trousseau::effacer(NOUVEAU);
    EXPECT_TRUE(trousseau::lire(NOUVEAU).isEmpty());
    trousseau::effacer(NOUVEAU);  // erasing what is not there is no failure
    EXPECT_EQ(t.magasin->entrees(), Entrees());
}

TEST(Trousseau, SansGestionnaireRienNEstEcritEtLeDeplacementAttend) {
    TrousseauDeTest t;
    // Placed directly in the store, without going through the functions under test.
    t.magasin->poser(ANCIEN, QStringLiteral("jeton-nu"));
    t.magasin->poser(ANCIEN + trousseau::SUFFIXE_TYPE, QStringLiteral("oauth2"));
    // A copy taken before the outage; every operation tried during it must leave the store equal
    // to this.
    const Entrees avant = t.magasin->entrees();
    t.magasin->indisponible(true);
    // The entry still exists, yet the read gives an empty string, just as for an absent one. A
    // caller cannot tell the two apart from the result.
    EXPECT_TRUE(trousseau::lire(ANCIEN).isEmpty());
    EXPECT_FALSE(trousseau::enregistrer(NOUVEAU, QStringLiteral("x")));
    trousseau::effacer(ANCIEN);
    // Must not count as done: the old entry is the only copy of the secret and has to survive
    // until the new one can be written.
    trousseau::migrer(ANCIEN, NOUVEAU);
    EXPECT_EQ(t.magasin->entrees(), avant);
    // A later call, with a manager that answers, moves the entries.
    t.magasin->indisponible(false);
    trousseau::migrer(ANCIEN, NOUVEAU);
    EXPECT_EQ(t.magasin->entrees(), (Entrees{{NOUVEAU, QStringLiteral("jeton-nu")},
                                             {NOUVEAU + trousseau::SUFFIXE_TYPE, QStringLiteral("oauth2")}}));
}

TEST(Trousseau, DeplacementVersLaCleDuCompteUneSeuleFois) {
    const QString T = trousseau::SUFFIXE_TYPE;
    struct Cas {
        const char* nom;
        Entrees avant;
        Entrees apres;
    };
    // The secret and its type are moved independently, so either may exist alone. Where the new
    // key already holds a value it wins and the old one is simply erased: with "a" under the old
    // key and "n" under the new, only "n" remains.
    const Cas cas[] = {
        {"ancien seulement", {{ANCIEN, "a"}, {ANCIEN + T, "jwt"}}, {{NOUVEAU, "a"}, {NOUVEAU + T, "jwt"}}},
        {"les deux: le nouveau garde le sien", {{ANCIEN, "a"}, {NOUVEAU, "n"}}, {{NOUVEAU, "n"}}},
        {"type seul", {{ANCIEN + T, "oauth2"}}, {{NOUVEAU + T, "oauth2"}}},
        {"secret seul, type deja nouveau",
         {{ANCIEN, "a"}, {NOUVEAU + T, "jwt"}},
         {{NOUVEAU, "a"}, {NOUVEAU + T, "jwt"}}},
        {"rien a deplacer", {{QStringLiteral("autre"), "z"}}, {{QStringLiteral("autre"), "z"}}},
    };
    for (const Cas& c : cas) {
        // A fresh store per row, filled with exactly the row's entries.
        TrousseauDeTest t;
        for (auto it = c.avant.begin(); it != c.avant.end(); ++it) t.magasin->poser(it.key(), it.value());
        trousseau::migrer(ANCIEN, NOUVEAU);
        EXPECT_EQ(t.magasin->entrees(), c.apres) << c.nom;
        // Once moved, a second call finds nothing to move and writes nothing.
        const int appels = t.magasin->appels();
        trousseau::migrer(ANCIEN, NOUVEAU);
        EXPECT_EQ(t.magasin->entrees(), c.apres) << c.nom;
        // A difference is used because the store's counter also includes the calls of the first
        // move.
        EXPECT_EQ(t.magasin->appels() - appels, 2) << c.nom;  // two reads, nothing else
    }
}

// --- Through the system's secret manager, in child processes ---------------------------------

namespace {

// Returns 1 for a failure so that the callers can add the results up. A scenario then runs to its
// end and names each failed step on stderr, which the parent test prints.
int verifier(bool condition, const char* quoi) {
    if (!condition) std::cerr << "échec : " << quoi << std::endl;
    return condition ? 0 : 1;
}

}  // namespace

// Runs on a D-Bus session whose Secret Service is gnome-keyring, unlocked.
SCENARIO_ENFANT(trousseau_systeme) {
    // Created first because the last part of the scenario needs an application thread with an
    // event loop.
    QCoreApplication application(argc, argv);
    int echecs = 0;
    const QString cle = QStringLiteral("nord.example.org|prof");
    echecs += verifier(trousseau::lire(cle).isEmpty(), "lecture d'une entrée absente");
    echecs += verifier(trousseau::enregistrer(cle, QStringLiteral("scellé-1")), "enregistrement");
    echecs += verifier(trousseau::lire(cle) == QStringLiteral("scellé-1"), "relecture");
    echecs += verifier(trousseau::enregistrer(cle, QStringLiteral("scellé-2")), "remplacement");
    echecs += verifier(trousseau::lire(cle) == QStringLiteral("scellé-2"), "relecture du remplacement");
    trousseau::effacer(cle);
    echecs += verifier(trousseau::lire(cle).isEmpty(), "effacement");
    // A second erase of the same entry must pass quietly; there is no result to check, only that
    // the scenario goes on.
    trousseau::effacer(cle);

    echecs += verifier(trousseau::enregistrer(ANCIEN, QStringLiteral("jeton-nu")), "ancienne entrée");
    echecs += verifier(trousseau::enregistrer(ANCIEN + trousseau::SUFFIXE_TYPE, QStringLiteral("oauth2")), "type");
    trousseau::migrer(ANCIEN, NOUVEAU);
    // The second move finds nothing under the old key and must leave the new entry intact, which
    // the reads below verify.
    trousseau::migrer(ANCIEN, NOUVEAU);
    echecs += verifier(trousseau::lire(NOUVEAU) == QStringLiteral("jeton-nu"), "secret déplacé");
    echecs += verifier(trousseau::lire(NOUVEAU + trousseau::SUFFIXE_TYPE) == QStringLiteral("oauth2"), "type déplacé");
    echecs += verifier(trousseau::lire(ANCIEN).isEmpty(), "ancien secret effacé");
    echecs += verifier(trousseau::lire(ANCIEN + trousseau::SUFFIXE_TYPE).isEmpty(), "ancien type effacé");

    // From a background thread: carried to the application's thread, which runs its loop.
    bool ecrit = false;
    QString relu;
    QThread* fil = QThread::create([&] {
        // This entry is deliberately not erased: the shell script looks for it with secret-tool
        // after the scenario ends.
        ecrit = trousseau::enregistrer(QStringLiteral("temoin"), QStringLiteral("valeur-du-temoin"));
        relu = trousseau::lire(QStringLiteral("temoin"));
    });
    QEventLoop boucle;
    // Connected before the start so that the signal cannot be missed. The loop lives in the main
    // thread, so the call is queued, and a worker that finishes before exec() still ends it.
    QObject::connect(fil, &QThread::finished, &boucle, &QEventLoop::quit);
    fil->start();
    // The main thread has to process events here, since the worker's calls are carried out on it.
    // Blocking in wait() at this point would leave both threads waiting for each other.
    boucle.exec();
    // The finished signal is emitted slightly before the thread has really ended, and a QThread
    // must not be deleted while it runs.
    fil->wait();
    delete fil;
    echecs += verifier(ecrit && relu == QStringLiteral("valeur-du-temoin"), "depuis un autre fil");
    // Only 0 or 1, which leaves 77 free for the script to report that the service could not start.
    return echecs == 0 ? 0 : 1;
}

// Runs with no D-Bus session at all.
SCENARIO_ENFANT(trousseau_absent) {
    QCoreApplication application(argc, argv);
    int echecs = 0;
    // The write must report its failure. The parent test then checks that the child left no file
    // behind.
    echecs += verifier(!trousseau::enregistrer(NOUVEAU, QStringLiteral("secret-qui-ne-doit-pas-rester")),
                       "enregistrement refusé");
    echecs += verifier(trousseau::lire(NOUVEAU).isEmpty(), "rien à lire");
    // Neither call returns a result: they have to come back without crashing or hanging, which the
    // parent sees from the child's normal end.
    trousseau::effacer(NOUVEAU);
    trousseau::migrer(ANCIEN, NOUVEAU);
    return echecs == 0 ? 0 : 1;
}

TEST(Trousseau, AllerRetourParUnVraiServiceDeSecrets) {
    const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString demon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    const QString outil = QStandardPaths::findExecutable(QStringLiteral("secret-tool"));
    // A missing tool says nothing about the code under test, so the test is skipped rather than
    // failed.
    if (session.isEmpty() || demon.isEmpty() || outil.isEmpty()) {
        GTEST_SKIP() << "dbus-run-session, gnome-keyring-daemon or secret-tool is missing (outils/installer.sh "
                        "installs them).";
    }
    soutien::DossierTemporaire dossier;
    const QString maison = dossier.fichier(QStringLiteral("maison"));
    const QString execution = dossier.fichier(QStringLiteral("execution"));
    QDir().mkpath(maison);
    QDir().mkpath(execution);
    // The XDG specification requires the runtime directory to be accessible to its owner alone,
    // and mkpath alone does not guarantee that.
    QFile::setPermissions(execution, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment env = soutien::environnement_enfant(maison);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), execution);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), maison + QStringLiteral("/.config"));
    // Removes what ties the child to the desktop session running the tests, so that the user's own
    // keyring is not reached. dbus-run-session then supplies the address of its private bus.
    for (const char* nom : {"DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                            "GNOME_KEYRING_CONTROL", "DISPLAY", "WAYLAND_DISPLAY"}) {
        env.remove(QString::fromLatin1(nom));
    }
    // The keyring is unlocked from a password on standard input; a probe with secret-tool tells
    // whether a Secret Service runs at all before the workstation's code is judged. The entry
    // left by the scenario is then read back by the system's own tool.
    const QString script = QStringLiteral(
        "printf '%s' 'mot-de-passe-du-trousseau' | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 "
        "|| exit 77\n"
        "printf 'sonde' | secret-tool store --label=sonde sonde oui >/dev/null 2>&1 || exit 77\n"
        "[ \"$(secret-tool lookup sonde oui 2>/dev/null)\" = sonde ] || exit 77\n"
        "\"$0\" --enfant=trousseau_systeme || exit $?\n"
        "secret-tool search --all --unlock user temoin 2>&1\n");
    // With "sh -c", the argument after the script becomes $0. Here it is this test program's own
    // path, which the script starts again with the scenario's name.
    soutien::Enfant enfant(
        session,
        {QStringLiteral("--"), QStringLiteral("/bin/sh"), QStringLiteral("-c"), script, soutien::Enfant::moi_meme()},
        env);
    const soutien::Issue issue = enfant.fin(60000);
    // Checked first, since the exit code means something only if the child ended within the 60 s.
    ASSERT_TRUE(issue.termine) << issue.erreurs.toStdString();
    // The script exits with 77 only for its own preparation and probe. Once the scenario has
    // started, its code is passed on and a failure can no longer pass for a skip.
    if (issue.code == 77) {
        GTEST_SKIP() << "The Secret Service (gnome-keyring) could not start on this machine.";
    }
    ASSERT_EQ(issue.code, 0) << issue.sortie.toStdString() << issue.erreurs.toStdString();
    // Read back by an independent tool, so the value really reached the service and was not merely
    // kept in the scenario's memory.
    EXPECT_TRUE(issue.sortie.contains("valeur-du-temoin")) << issue.sortie.toStdString();
    // Neither the script nor the scenario supplies this text, so it has to come from what the
    // stored entry carries.
    EXPECT_TRUE(issue.sortie.contains("mirevo-bureau")) << issue.sortie.toStdString();
}

TEST(Trousseau, SansGestionnaireDeSecretsAucunFichier) {
    soutien::DossierTemporaire dossier;
    const QString maison = dossier.fichier(QStringLiteral("maison"));
    QDir().mkpath(maison);
    QProcessEnvironment env = soutien::environnement_enfant(maison);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), maison + QStringLiteral("/.config"));
    // Placed inside the same home, so that a file written to the runtime directory would also be
    // found by the scan below.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), maison);
    // An explicit address whose socket does not exist makes the connection fail. With the variable
    // merely unset, a D-Bus library could look for a bus or start one by itself.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + maison + QStringLiteral("/pas-de-bus"));
    for (const char* nom :
         {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "DISPLAY", "WAYLAND_DISPLAY"}) {
        env.remove(QString::fromLatin1(nom));
    }
    soutien::Enfant enfant(soutien::Enfant::moi_meme(), {QStringLiteral("--enfant=trousseau_absent")}, env);
    const soutien::Issue issue = enfant.fin(60000);
    ASSERT_TRUE(issue.termine);
    // The child's own checks must have passed first: an empty home proves something only if a
    // write was really attempted and refused.
    EXPECT_EQ(issue.code, 0) << issue.erreurs.toStdString();
    // Nothing fell back to a file: the home the child had is as empty as it was given.
    QStringList fichiers;
    // Hidden and system entries are included because a fallback would probably be a dot file or
    // sit under .config. Directories are not listed, so an empty one does not fail the test.
    for (QDirIterator it(maison, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
         it.hasNext();)
        fichiers << it.next();
    EXPECT_TRUE(fichiers.isEmpty()) << fichiers.join(QLatin1Char(' ')).toStdString();
}
