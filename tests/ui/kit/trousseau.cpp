// CTest label: terrain
// A keyring that is missing or would ask: the workstation asks the Secret Service first, without
// starting one and without a dialog, says at once that the sign-in will not be kept, writes
// nothing anywhere, and the session goes on.
#include "ui/api/outils.h"

#include "soutien/enfant.h"
#include "ui/kit/widgets.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QDirIterator>
#include <QStandardPaths>
#include <gtest/gtest.h>

using essai::CODE;
using soutien::InstanceDemo;

namespace trousseau = api::trousseau;

TEST(Trousseau, UnTrousseauQuiDemanderaitEstDitALaFenetreEtLaSessionContinue) {
    InstanceDemo instance(essai::petite_ecole());
    essai::Poste poste(instance);
    poste.trousseau.magasin->demanderait(true);
    Fenetre& fenetre = poste.ouvrir();
    poste.connecter();
    poste.taper(CODE);
    // Said at once, when the code is set, before the first download has ended.
    EXPECT_EQ(fenetre.bandeau_erreur->texte(), trousseau::SANS_TROUSSEAU);
    EXPECT_EQ(trousseau::SANS_TROUSSEAU,
              QStringLiteral("Aucun trousseau du système n'est disponible : la connexion ne sera pas gardée après la "
                             "fermeture."));
    ASSERT_TRUE(terrain::attendre([&] { return essai::page<espace::Espace>(fenetre) != nullptr; }));
    poste.attendre_la_synchro();
    // The session works on its token in memory; the store was never reached.
    EXPECT_EQ(poste.trousseau.magasin->appels(), 0);
    EXPECT_TRUE(poste.trousseau.magasin->entrees().isEmpty());
    EXPECT_FALSE(fenetre.client->jetons()->rafraichissement.isEmpty());
}

namespace {

int verifier(bool condition, const char* quoi) {
    if (!condition) std::fprintf(stderr, "échec : %s\n", quoi);
    return condition ? 0 : 1;
}

}  // namespace

// On a session bus where no Secret Service is registered, or where one runs without a usable
// default collection: nothing is asked of it, nothing is started.
SCENARIO_ENFANT(trousseau_qui_demanderait) {
    QCoreApplication application(argc, argv);
    const bool avant =
        QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
    int echecs = 0;
    echecs += verifier(!trousseau::disponible(), "trousseau annoncé disponible");
    echecs += verifier(!trousseau::enregistrer(QStringLiteral("nord|prof"), QStringLiteral("scellé")),
                       "enregistrement accepté");
    echecs += verifier(trousseau::lire(QStringLiteral("nord|prof")).isEmpty(), "lecture");
    trousseau::effacer(QStringLiteral("nord|prof"));
    const bool apres =
        QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
    // The probe never activates a service that was not running.
    echecs += verifier(avant == apres, "service démarré par la sonde");
    return echecs == 0 ? 0 : 1;
}

TEST(Trousseau, LaSondeNeDemarreRienEtNeDemandeRien) {
    const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString demon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (session.isEmpty() || demon.isEmpty()) {
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is missing (outils/installer.sh installs them).";
    }
    // Two sessions: a bus with the service only activatable, and a daemon started without any
    // keyring (the one that would ask "Choose password for new keyring").
    const QStringList scripts = {
        QStringLiteral("\"$0\" --enfant=trousseau_qui_demanderait || exit $?\n"),
        QStringLiteral("gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1 || exit 77\n"
                       "\"$0\" --enfant=trousseau_qui_demanderait || exit $?\n"),
    };
    for (const QString& script : scripts) {
        soutien::DossierTemporaire dossier;
        const QString maison = dossier.fichier(QStringLiteral("maison"));
        const QString execution = dossier.fichier(QStringLiteral("execution"));
        QDir().mkpath(maison);
        QDir().mkpath(execution);
        QFile::setPermissions(execution, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = soutien::environnement_enfant(maison);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), execution);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), maison + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), maison + QStringLiteral("/.local/share"));
        for (const char* nom : {"DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                                "KDE_FULL_SESSION", "GNOME_KEYRING_CONTROL", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(nom));
        soutien::Enfant enfant(session,
                               {QStringLiteral("--"), QStringLiteral("/bin/sh"), QStringLiteral("-c"), script,
                                soutien::Enfant::moi_meme()},
                               env);
        const soutien::Issue issue = enfant.fin(60000);
        ASSERT_TRUE(issue.termine) << issue.erreurs.toStdString();
        if (issue.code == 77) {
            GTEST_SKIP() << "gnome-keyring could not start on this machine.";
        }
        EXPECT_EQ(issue.code, 0) << script.toStdString() << issue.erreurs.toStdString();
        // No keyring file was made in the home.
        QStringList fichiers;
        for (QDirIterator it(maison + QStringLiteral("/.local/share/keyrings"), QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            fichiers << it.next();
        EXPECT_TRUE(fichiers.isEmpty()) << fichiers.join(QLatin1Char(' ')).toStdString();
    }
}
