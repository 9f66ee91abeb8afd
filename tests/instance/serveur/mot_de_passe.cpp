// CTest label: instance_robuste
// The demo account's password out of the process list: from a file readable by its owner only
// (--mot-de-passe-fichier) or from the environment (MIREVO_DEMO_MOT_DE_PASSE), besides
// --mot-de-passe; and the deadlines of the connections, as the command line sets them.
#include "brut.h"
#include "serveur/options.h"
#include "socle/erreurs.h"
#include "soutien/soutien.h"

#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <sys/stat.h>

namespace {

// Writes texte under nom in the temporary folder, gives the file exactly the permission bits of
// mode, and returns its path. The bits are set by chmod because those of a file made by a stream
// depend on the umask of the process, which chmod ignores.
std::string ecrire(const soutien::DossierTemporaire& dossier, const char* nom, const std::string& texte, int mode) {
    const std::string chemin = dossier.fichier(QString::fromLatin1(nom)).toStdString();
    // The stream is a temporary object: it is flushed and closed at the end of this statement, so
    // the text is on disk before the mode changes and before options::lire opens the file.
    std::ofstream(chemin) << texte;
    ::chmod(chemin.c_str(), static_cast<mode_t>(mode));
    return chemin;
}

// The variable set for the time of a scope.
struct Variable {
    // A null valeur removes the variable instead of setting it to an empty text, so a case without
    // a variable does not depend on the environment the tests were started from.
    explicit Variable(const char* valeur) {
        if (valeur)
            ::setenv(instance::options::VARIABLE_MOT_DE_PASSE, valeur, 1);
        else
            ::unsetenv(instance::options::VARIABLE_MOT_DE_PASSE);
    }
    // The variable is removed, not put back to an earlier value: after the scope it is absent,
    // whatever it was before.
    ~Variable() { ::unsetenv(instance::options::VARIABLE_MOT_DE_PASSE); }
};

}  // namespace

TEST(MotDePasse, FichierVariableEtOption) {
    soutien::DossierTemporaire dossier;
    // Two lines, to show that the password stops at the first line break: the cases expect "le
    // secret du fichier" alone.
    const std::string prive = ecrire(dossier, "prive", "le secret du fichier\nligne ignorée\n", 0600);
    const std::string lisible = ecrire(dossier, "lisible", "secret\n", 0644);
    const std::string groupe = ecrire(dossier, "groupe", "secret\n", 0640);
    // One line break, not zero bytes: the file has a first line, but that line is empty, and it
    // must be refused like a missing password.
    const std::string vide = ecrire(dossier, "vide", "\n", 0600);
    const std::vector<std::string> base = {"--base", dossier.fichier(QStringLiteral("b.sqlite3")).toStdString()};
    // Takes its arguments by value because it puts --base and its path in front of them; a case
    // then lists only what it is about.
    const auto lire = [&](std::vector<std::string> autres) {
        autres.insert(autres.begin(), base.begin(), base.end());
        return instance::options::lire(autres);
    };
    struct Cas {
        const char* nom;
        const char* variable;
        std::vector<std::string> arguments;
        // Since an empty text stands for a refusal, a case cannot expect an accepted empty
        // password.
        std::string attendu;  // empty: refused
        const char* raison;   // in the refusal
    };
    const std::vector<Cas> cas = {
        {"défaut", nullptr, {}, MIREVO_DEMO_MOT_DE_PASSE, ""},
        {"fichier 0600", nullptr, {"--mot-de-passe-fichier", prive}, "le secret du fichier", ""},
        {"variable", "de l'environnement", {}, "de l'environnement", ""},
        {"l'option passe avant la variable", "de l'environnement", {"--mot-de-passe", "en clair"}, "en clair", ""},
        {"le fichier passe avant la variable",
         "de l'environnement",
         {"--mot-de-passe-fichier", prive},
         "le secret du fichier",
         ""},
        {"fichier lisible de tous", nullptr, {"--mot-de-passe-fichier", lisible}, "", "chmod 600"},
        {"fichier lisible du groupe", nullptr, {"--mot-de-passe-fichier", groupe}, "", "chmod 600"},
        {"fichier vide", nullptr, {"--mot-de-passe-fichier", vide}, "", "ne contient pas"},
        {"fichier absent", nullptr, {"--mot-de-passe-fichier", prive + ".absent"}, "", "ne s'ouvre pas"},
        {"deux sources", nullptr, {"--mot-de-passe", "a", "--mot-de-passe-fichier", prive}, "", "choisissez"},
    };
    for (const Cas& c : cas) {
        // Built before the options are read and destroyed at the end of each turn, so the value of
        // one case does not reach the next.
        Variable v(c.variable);
        if (c.attendu.empty()) {
            try {
                lire(c.arguments);
                // Reached only when lire returns without throwing; it records the failure and the
                // loop goes on to the other cases.
                ADD_FAILURE() << c.nom << " : accepté";
            } catch (const Erreur& e) {
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.raison)))
                    << c.nom << " : " << e.message().toStdString();
            }
        } else {
            EXPECT_EQ(lire(c.arguments).mot_de_passe, c.attendu) << c.nom;
        }
    }
    // The last Variable is gone here, so these calls read the delays with no password source at
    // all.
    const instance::Options d = lire({"--delai-entete", "3", "--delai-corps", "4", "--delai-inactif", "2"});
    EXPECT_EQ(d.delai_entete_s, 3);
    EXPECT_EQ(d.delai_corps_s, 4);
    EXPECT_EQ(d.delai_inactif_s, 2);
    // Zero is refused rather than taken as "no deadline".
    EXPECT_THROW(lire({"--delai-entete", "0"}), Erreur);
}

TEST(MotDePasse, LeFichierOuvreLeCompteSansParaitreDansLaListeDesProcessus) {
    soutien::DossierTemporaire dossier;
    const std::string secret = "un secret qui ne se montre pas";
    // The line break at the end must not become part of the password: the login below sends secret
    // without it.
    const std::string fichier = ecrire(dossier, "mdp", secret + "\n", 0600);
    QProcess processus;
    // The errors of the instance go to the test's own error output, while its standard output
    // stays readable here, where the port is announced.
    processus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Port 0 lets the system choose a free port, so the real one has to be read from the
    // announcement.
    processus.start(soutien::programme_instance(),
                    {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--base"),
                     dossier.fichier(QStringLiteral("instance.sqlite3")), QStringLiteral("--mot-de-passe-fichier"),
                     QString::fromStdString(fichier)});
    ASSERT_TRUE(processus.waitForStarted(10000));
    QByteArray sortie;
    int port = 0;
    static const QRegularExpression annonce(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)"));
    // At most 1200 waits of 100 ms, about two minutes; the loop ends sooner when the port is known
    // or the process has stopped.
    for (int i = 0; i < 1200 && port == 0 && processus.state() == QProcess::Running; ++i) {
        processus.waitForReadyRead(100);
        // The output is accumulated and searched as a whole, because the announcement may arrive
        // in several pieces.
        sortie += processus.readAllStandardOutput();
        if (const auto m = annonce.match(QString::fromUtf8(sortie)); m.hasMatch()) port = m.captured(1).toInt();
    }
    ASSERT_GT(port, 0);
    // On Linux this file holds the arguments separated by zero bytes, hence the reading byte by
    // byte into a std::string, whose search does not stop at a zero.
    std::ifstream ligne("/proc/" + std::to_string(processus.processId()) + "/cmdline");
    const std::string commande((std::istreambuf_iterator<char>(ligne)), std::istreambuf_iterator<char>());
    // Without this check an unreadable file would give an empty text, in which the secret is of
    // course not found.
    EXPECT_FALSE(commande.empty());
    EXPECT_EQ(commande.find(secret), std::string::npos);
    const auto connecter = [&](const std::string& mdp) {
        return brut::demander(
                   port, brut::requete("POST", "/api/v1/auth/token/", port,
                                       brut::json_de(Json{{"username", MIREVO_DEMO_IDENTIFIANT}, {"password", mdp}}),
                                       "Content-Type: application/json\r\n"))
            .statut;
    };
    // The health address may answer a moment after the announce.
    for (int i = 0; i < 100 && brut::demander(port, brut::requete("GET", "/sante/", port)).statut != 200; ++i)
        QThread::msleep(50);
    EXPECT_EQ(connecter(secret), 200);
    // The password of the file replaces the default one: the account does not open with both.
    EXPECT_EQ(connecter(MIREVO_DEMO_MOT_DE_PASSE), 401);
    processus.terminate();
    // The process is first asked to end, then killed after ten seconds; the last wait returns at
    // once if it has already ended.
    if (!processus.waitForFinished(10000)) processus.kill();
    processus.waitForFinished(5000);
}
