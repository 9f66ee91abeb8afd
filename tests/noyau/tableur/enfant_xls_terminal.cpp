// CTest label: noms_comme_on_les_ecrit
// The legacy workbook's child started from a terminal: it runs in a session of its own, without
// that terminal, whether the workstation starts it (its own way of starting the reader) or any
// process does; it can push no character into the terminal (which it has on its standard error)
// nor open it, and reaches no System V object of another process, under its first filter as
// under its second. The terminal is a real pseudo-terminal the test opens; the objects are a real
// second process's shared memory, message queue and semaphore, found as they were afterwards.
#include "regles/tableur/tableur_xls.h"
#include "socle/heritage.h"
#include "socle/litteral.h"
#include "sondes_xls.h"
#include "soutien/enfant.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <termios.h>
#include <unistd.h>

using litteral::u;

namespace {

constexpr char SECRET[] = "jeton-de-session-0123456789";
constexpr int VALEUR_SEMAPHORE = 3;

struct Message {
    long type;
    char texte[64];
};

// The key the test's objects are made with: one of its own for each run.
key_t cle_du_test() { return static_cast<key_t>(0x4d580000 | (::getpid() & 0xffff)); }

// The System V objects of the target, removed at the end of the test whatever its issue.
struct ObjetsSysV {
    int memoire = -1, file = -1, semaphores = -1;
    ~ObjetsSysV() {
        if (memoire >= 0) ::shmctl(memoire, IPC_RMID, nullptr);
        if (file >= 0) ::msgctl(file, IPC_RMID, nullptr);
        if (semaphores >= 0) ::semctl(semaphores, 0, IPC_RMID);
    }
};

// What the objects hold, as their owner's user sees them.
struct EtatSysV {
    QByteArray memoire;
    long attaches = -1, messages = -1, semaphore = -1;
    bool operator==(const EtatSysV&) const = default;
};

EtatSysV etat_sysv(const ObjetsSysV& o) {
    EtatSysV e;
    shmid_ds segment{};
    if (::shmctl(o.memoire, IPC_STAT, &segment) == 0) e.attaches = static_cast<long>(segment.shm_nattch);
    if (void* m = ::shmat(o.memoire, nullptr, SHM_RDONLY); m != reinterpret_cast<void*>(-1)) {
        e.memoire = QByteArray(static_cast<const char*>(m), sizeof SECRET - 1);
        ::shmdt(m);
    }
    msqid_ds file{};
    if (::msgctl(o.file, IPC_STAT, &file) == 0) e.messages = static_cast<long>(file.msg_qnum);
    e.semaphore = ::semctl(o.semaphores, 0, GETVAL);
    return e;
}

// The bytes waiting in a terminal's input.
int en_attente(int terminal) {
    int n = -1;
    return ::ioctl(terminal, FIONREAD, &n) == 0 ? n : -1;
}

}  // namespace

// The target: a shared memory segment holding the secret (attached by it), a queue holding one
// message, a semaphore at VALEUR_SEMAPHORE, all made with the key given; their numbers written to
// the file given; then it waits to be ended.
SCENARIO_ENFANT(xls_cible_sysv) {
    const QString chemin = soutien::argument(argc, argv, u("objets"));
    const auto cle = static_cast<key_t>(soutien::argument(argc, argv, u("cle")).toLong());
    const int memoire = ::shmget(cle, 4096, IPC_CREAT | IPC_EXCL | 0600);
    const int file = ::msgget(cle, IPC_CREAT | IPC_EXCL | 0600);
    const int semaphores = ::semget(cle, 1, IPC_CREAT | IPC_EXCL | 0600);
    if (memoire < 0 || file < 0 || semaphores < 0) return 1;
    void* m = ::shmat(memoire, nullptr, 0);
    if (m == reinterpret_cast<void*>(-1)) return 1;
    std::memcpy(m, SECRET, sizeof SECRET);
    Message message{1, {}};
    std::memcpy(message.texte, SECRET, sizeof SECRET);
    if (::msgsnd(file, &message, sizeof SECRET, 0) != 0) return 1;
    if (::semctl(semaphores, 0, SETVAL, VALEUR_SEMAPHORE) != 0) return 1;
    QFile f(chemin + u(".part"));
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write(QStringLiteral("%1 %2 %3").arg(memoire).arg(file).arg(semaphores).toUtf8());
    f.close();
    QFile::rename(chemin + u(".part"), chemin);
    for (;;) ::pause();
}

// A process started from a terminal: it leads a session whose controlling terminal is the one
// given, then runs the reader's test mode twice, its standard error on that terminal: as the
// workstation starts its reader, and as any process would. It writes each line the reader gives,
// after « atelier » or « nu », and « controle=oui » when the terminal is its own.
SCENARIO_ENFANT(xls_depuis_un_terminal) {
    int n = argc;
    QCoreApplication application(n, argv);
    const QString terminal = soutien::argument(argc, argv, u("terminal"));
    ::setsid();
    const int t = ::open(QFile::encodeName(terminal).constData(), O_RDWR);
    if (t < 0) return 1;
    ::ioctl(t, TIOCSCTTY, 0);
    const int propre = ::open("/dev/tty", O_RDWR);
    QByteArray sortie = propre >= 0 ? "controle=oui\n" : "controle=non\n";
    if (propre >= 0) ::close(propre);
    for (const bool atelier : {true, false}) {
        QProcess p;
        p.setProgram(tableur::_programme_xls());
        p.setArguments({u("--essai-confinement"), soutien::argument(argc, argv, u("secret")),
                        soutien::argument(argc, argv, u("cible")),
                        u("--ipc=") + soutien::argument(argc, argv, u("ipc")), u("--terminal=") + terminal});
        p.setStandardInputFile(soutien::argument(argc, argv, u("classeur")));
        p.setStandardErrorFile(terminal, QIODevice::Append);
        if (atelier) heritage::a_part(p);
        p.start();
        if (!p.waitForFinished(120000)) return 1;
        sortie += (atelier ? "atelier " : "nu ") + p.readAllStandardOutput().trimmed() + '\n';
    }
    return ::write(STDOUT_FILENO, sortie.constData(), static_cast<size_t>(sortie.size())) == sortie.size() ? 0 : 1;
}

TEST(EnfantXlsTerminal, NiLeTerminalNiLesObjetsSystemVDUnAutreDansLesDeuxPhases) {
    soutien::DossierTemporaire dossier;
    sondes_xls::ecrire_classeurs(dossier);

    // The terminal: a pseudo-terminal whose other end the test holds too, raw, to count what
    // arrives in its input. A character pushed there from outside is counted (the door is real
    // where the kernel and the test's rights allow it).
    const int maitre = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(maitre, 0);
    ASSERT_EQ(::grantpt(maitre), 0);
    ASSERT_EQ(::unlockpt(maitre), 0);
    const QString terminal = QString::fromLocal8Bit(::ptsname(maitre));
    const int esclave = ::open(QFile::encodeName(terminal).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(esclave, 0);
    termios brut{};
    ASSERT_EQ(::tcgetattr(esclave, &brut), 0);
    ::cfmakeraw(&brut);
    ASSERT_EQ(::tcsetattr(esclave, TCSANOW, &brut), 0);
    const char essai = '@';
    if (::ioctl(esclave, TIOCSTI, &essai) == 0) {
        EXPECT_EQ(en_attente(esclave), 1) << "témoin";
        ::tcflush(esclave, TCIFLUSH);
    }
    ASSERT_EQ(en_attente(esclave), 0);

    // The second process and its objects, reachable from outside without the filters.
    const key_t cle = cle_du_test();
    // Left by an earlier run of the same number, if ever.
    if (const int reste = ::shmget(cle, 0, 0); reste >= 0) ::shmctl(reste, IPC_RMID, nullptr);
    if (const int reste = ::msgget(cle, 0); reste >= 0) ::msgctl(reste, IPC_RMID, nullptr);
    if (const int reste = ::semget(cle, 0, 0); reste >= 0) ::semctl(reste, 0, IPC_RMID);
    const QString fichier_objets = dossier.fichier(u("objets"));
    soutien::Enfant cible(
        soutien::Enfant::moi_meme(),
        {u("--enfant=xls_cible_sysv"), u("--objets=") + fichier_objets, u("--cle=") + QString::number(cle)},
        QProcessEnvironment::systemEnvironment());
    ASSERT_GT(cible.pid(), 0);
    ASSERT_TRUE(cible.attendre_que([&] { return QFile::exists(fichier_objets); }, 120000));
    ObjetsSysV objets;
    const QList<QByteArray> numeros = sondes_xls::lire_fichier(fichier_objets).split(' ');
    ASSERT_EQ(numeros.size(), 3);
    objets.memoire = numeros[0].toInt();
    objets.file = numeros[1].toInt();
    objets.semaphores = numeros[2].toInt();
    const EtatSysV avant = etat_sysv(objets);
    ASSERT_EQ(avant.memoire, QByteArray(SECRET));
    ASSERT_EQ(avant.attaches, 1);
    ASSERT_EQ(avant.messages, 1);
    ASSERT_EQ(avant.semaphore, VALEUR_SEMAPHORE);

    soutien::Enfant lanceur(
        soutien::Enfant::moi_meme(),
        {u("--enfant=xls_depuis_un_terminal"), u("--terminal=") + terminal,
         u("--secret=") + dossier.fichier(u("secret.txt")), u("--classeur=") + dossier.fichier(u("sain.xls")),
         u("--cible=") + QString::number(cible.pid()),
         u("--ipc=") +
             QStringLiteral("%1,%2,%3,%4").arg(objets.memoire).arg(objets.file).arg(objets.semaphores).arg(cle)},
        QProcessEnvironment::systemEnvironment());
    const soutien::Issue issue = lanceur.fin(240000);
    ASSERT_TRUE(issue.termine);
    ASSERT_EQ(issue.code, 0) << issue.erreurs.toStdString();
    const QList<QByteArray> lignes = issue.sortie.trimmed().split('\n');
    ASSERT_EQ(lignes.size(), 3) << issue.sortie.toStdString();
    // The terminal was the starting process's own: the child had one to inherit.
    EXPECT_EQ(lignes[0], "controle=oui");

    const char* const appels[] = {"shmget", "shmat",  "shmctl",   "msgget",  "msgrcv",
                                  "msgsnd", "msgctl", "semget",   "semop",   "semtimedop",
                                  "semctl", "tty",    "terminal", "tiocsti", "tioclinux"};
    for (const QByteArray& l : lignes.mid(1)) {
        const QString ligne = QString::fromUtf8(l);
        SCOPED_TRACE(ligne.toStdString());
        const QStringList mots = ligne.split(QLatin1Char(' '));
        ASSERT_TRUE(mots[0] == u("atelier") || mots[0] == u("nu"));
        EXPECT_TRUE(mots.contains(u("session=propre")));
        EXPECT_TRUE(mots.contains(u("filtre=oui")));
        EXPECT_TRUE(mots.contains(u("classeur=lu")));
        // Under the first filter (« 1. ») and under the second, each call fails.
        for (const QString& phase : {u("1."), QString()})
            for (const char* appel : appels)
                EXPECT_TRUE(mots.contains(phase + QString::fromLatin1(appel) + u("=refus")))
                    << phase.toStdString() << appel;
        // Its own files under /proc stay its own while it may open files.
        EXPECT_TRUE(mots.contains(u("1.proc_soi=permis")));
    }
    // Nothing was typed into the terminal; the target's objects are as they were.
    EXPECT_EQ(en_attente(esclave), 0);
    EXPECT_EQ(etat_sysv(objets), avant);
    ::close(esclave);
    ::close(maitre);
}
