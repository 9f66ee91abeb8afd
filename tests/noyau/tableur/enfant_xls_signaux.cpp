// CTest label: entrees_sures
// The legacy workbook's child, `mirevo-xls`, can reach no other process: under its filter each
// call that signals, traces, reads or writes another process fails (its test mode aims each at a
// process of the same user, which is found neither stopped nor gone), while it may still signal
// itself. And it receives none of the workstation's descriptors: its connection to the server,
// socket pairs and files opened without close-on-exec included, it holds only its three channels
// from its first instruction on (read from /proc by a reader standing in for it).
#include "regles/tableur/tableur_ecriture.h"
#include "regles/tableur/tableur_xls.h"
#include "regles/tableur/trames_xls.h"
#include "socle/litteral.h"
#include "sondes_xls.h"
#include "soutien/enfant.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <algorithm>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

using litteral::u;

namespace {

void ecrire_tout(int fd, const std::string& s) {
    std::size_t fait = 0;
    while (fait < s.size()) {
        const ssize_t n = ::write(fd, s.data() + fait, s.size() - fait);
        if (n <= 0) return;
        fait += static_cast<std::size_t>(n);
    }
}

// The descriptors this process holds, read from /proc (the listing's own left out).
std::vector<int> descripteurs() {
    std::vector<int> r;
    DIR* d = ::opendir("/proc/self/fd");
    if (!d) return r;
    const int propre = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        const int fd = std::atoi(e->d_name);
        if (fd != propre) r.push_back(fd);
    }
    ::closedir(d);
    std::sort(r.begin(), r.end());
    return r;
}

// The state letter of a process (/proc/<pid>/stat), empty when it is gone.
QString etat(qint64 pid) { return QString::fromLatin1(sondes_xls::champs_stat(pid).value(0)); }

}  // namespace

// A process of the same user for the child to aim at: it waits to be ended.
SCENARIO_ENFANT(xls_cible) {
    for (;;) ::pause();
}

// A reader standing in for `mirevo-xls`: a sheet of one row, each cell a descriptor it was
// started with.
SCENARIO_ENFANT(xls_descripteurs) {
    std::string s;
    trames_xls::ecrire(s, trames_xls::Genre::Feuille, std::string(1, '\0') + "Descripteurs");
    trames_xls::ecrire(s, trames_xls::Genre::Ligne);
    for (const int fd : descripteurs()) trames_xls::ecrire(s, trames_xls::Genre::Texte, std::to_string(fd));
    trames_xls::ecrire_fin(s, 1);
    ecrire_tout(STDOUT_FILENO, s);
    return 0;
}

TEST(EnfantXlsSignaux, ChaqueAppelVersUnAutreProcessusEchoueSousLeFiltre) {
    soutien::DossierTemporaire dossier;
    sondes_xls::ecrire_classeurs(dossier);
    soutien::Enfant cible(soutien::Enfant::moi_meme(), {u("--enfant=xls_cible")},
                          QProcessEnvironment::systemEnvironment());
    ASSERT_GT(cible.pid(), 0);
    ASSERT_TRUE(cible.attendre_que([&] { return etat(cible.pid()) == u("S"); }, 120000))
        << etat(cible.pid()).toStdString();
    // Without the filter, the same user reaches it: this test's process may signal it.
    ASSERT_EQ(::kill(static_cast<pid_t>(cible.pid()), 0), 0);

    // Sound and damaged: the filters hold whichever way FreeXL ends.
    for (const sondes_xls::Cas& c : sondes_xls::CLASSEURS) {
        SCOPED_TRACE(c.classeur);
        QString ligne;
        QStringList mots;
        ASSERT_NO_FATAL_FAILURE(sondes_xls::essai_confinement(dossier, c.classeur, cible.pid(), ligne, mots));
        EXPECT_TRUE(mots.contains(u("filtre=oui"))) << ligne.toStdString();
        EXPECT_TRUE(mots.contains(u(c.lu))) << ligne.toStdString();
        for (const char* appel : sondes_xls::APPELS_VERS_UN_AUTRE)
            EXPECT_TRUE(mots.contains(QString::fromLatin1(appel) + u("=refus")))
                << appel << " : " << ligne.toStdString();
        // Its own signals still reach it (abort and raise signal the process itself).
        EXPECT_TRUE(mots.contains(u("soi=permis"))) << ligne.toStdString();
        // Nothing reached the target: neither stopped nor traced, still there.
        const QString e = etat(cible.pid());
        EXPECT_NE(e, u("T")) << "arrêté";
        EXPECT_NE(e, u("t")) << "tracé";
        EXPECT_FALSE(e.isEmpty()) << "disparu";
        if (e == u("T") || e == u("t")) ::kill(static_cast<pid_t>(cible.pid()), SIGCONT);
    }
}

TEST(EnfantXlsSignaux, LEnfantNeRecoitQueSesTroisCanaux) {
    // The workstation's connection to its server, open (kept alive) while the child starts.
    soutien::InstanceDemo instance;
    api::client::ClientApi client = soutien::connecte(instance, instance.identifiant(), instance.mot_de_passe());
    client.get(u("/moi/"));
    // Its network sockets are close-on-exec from their creation.
    int reseau = 0;
    for (const int fd : descripteurs()) {
        int domaine = 0;
        socklen_t n = sizeof domaine;
        if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domaine, &n) != 0) continue;
        if (domaine != AF_INET && domaine != AF_INET6) continue;
        ++reseau;
        EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << "socket " << fd;
    }
    EXPECT_GT(reseau, 0);

    // Descriptors left open without close-on-exec, as a library's would be: a socket pair, a
    // file, a socket, one of them at a high number.
    soutien::DossierTemporaire dossier;
    dossier.ecrire(u("secret.txt"), "rien");
    int paire[2] = {-1, -1};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, paire), 0);
    const int fichier = ::open(QFile::encodeName(dossier.fichier(u("secret.txt"))).constData(), O_RDONLY);
    const int prise = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fichier, 0);
    ASSERT_GE(prise, 0);
    ASSERT_EQ(::dup2(fichier, 200), 200);
    for (const int fd : {paire[0], paire[1], fichier, prise, 200}) ASSERT_EQ(::fcntl(fd, F_GETFD), 0);

    tableur::LecteurXls lecteur;
    lecteur.programme = soutien::Enfant::moi_meme();
    lecteur.arguments = {u("--enfant=xls_descripteurs")};
    const auto [lignes, nom] = tableur::_lire_xls_par("classeur", lecteur);
    for (const int fd : {paire[0], paire[1], fichier, prise, 200}) ::close(fd);
    ASSERT_EQ(nom, u("Descripteurs"));
    ASSERT_EQ(lignes.size(), 1);
    QStringList recus;
    for (const tableur::Valeur& v : lignes.front()) recus << tableur::texte(v);
    EXPECT_EQ(recus, (QStringList{u("0"), u("1"), u("2")}));
}
