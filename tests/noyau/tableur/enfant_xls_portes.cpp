// CTest label: familles_et_frontieres
// The legacy workbook's child reaches no other process through the side doors either, under its
// first filter (files still readable) as under its second: a pipe made to signal a process
// (F_SETOWN, F_SETOWN_EX, F_SETSIG, O_ASYNC, and their ioctl forms), another process's files under
// /proc (its memory first), and its priority, scheduling, processors, input-output class and
// limits. The target is a real process of the same user holding a secret in memory: after the
// probes it is still there, neither stopped nor killed, its memory, nice value, policy,
// processors, input-output class and limits as they were.
#include "regles/tableur/tableur_ecriture.h"
#include "regles/tableur/tableur_xls.h"
#include "socle/litteral.h"
#include "sondes_xls.h"
#include "soutien/enfant.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

using litteral::u;

namespace {

using sondes_xls::champs_stat;
using sondes_xls::lire_fichier;

constexpr char SECRET[] = "jeton-de-session-0123456789";

// The secret lies in a buffer of its own (not in the read-only data the two processes share).
char tampon_secret[64];

// One line of /proc/<pid>/status whose name is `cle`.
QByteArray ligne_status(qint64 pid, const char* cle) {
    for (const QByteArray& l : lire_fichier(QStringLiteral("/proc/%1/status").arg(pid)).split('\n'))
        if (l.startsWith(QByteArray(cle) + ':')) return l.mid(static_cast<qsizetype>(std::strlen(cle)) + 1).trimmed();
    return {};
}

// What the target is, as another process sees it.
struct Etat {
    QByteArray lettre, nice, politique, processeurs, limites, memoire;
    long classe_io = -1;
    bool operator==(const Etat&) const = default;
};

Etat etat(qint64 pid, quintptr adresse) {
    Etat e;
    const QList<QByteArray> f = champs_stat(pid);
    if (f.size() < 39) return e;
    // Fields 3 (state), 19 (nice) and 41 (policy) of the stat line.
    e.lettre = f[0];
    e.nice = f[16];
    e.politique = f[38];
    e.processeurs = ligne_status(pid, "Cpus_allowed_list");
    e.limites = lire_fichier(QStringLiteral("/proc/%1/limits").arg(pid));
    e.classe_io = ::syscall(SYS_ioprio_get, 1 /* a process */, static_cast<int>(pid));
    // Its memory, read by this process (its parent may).
    QFile memoire(QStringLiteral("/proc/%1/mem").arg(pid));
    if (memoire.open(QIODevice::ReadOnly) && memoire.seek(static_cast<qint64>(adresse)))
        e.memoire = memoire.read(sizeof SECRET - 1);
    return e;
}

}  // namespace

// The target: it puts the secret in its memory, says where in the file it is given, and waits to
// be ended.
SCENARIO_ENFANT(xls_cible_gardee) {
    std::memcpy(tampon_secret, SECRET, sizeof SECRET);
    const QString chemin = soutien::argument(argc, argv, u("adresse"));
    QFile f(chemin + u(".part"));
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write(QByteArray::number(reinterpret_cast<quintptr>(tampon_secret)));
    f.close();
    QFile::rename(chemin + u(".part"), chemin);
    for (;;) ::pause();
}

TEST(EnfantXlsPortes, AucuneAutrePorteVersUnAutreProcessusDansLesDeuxPhases) {
    soutien::DossierTemporaire dossier;
    sondes_xls::ecrire_classeurs(dossier);
    const QString fichier_adresse = dossier.fichier(u("adresse"));
    soutien::Enfant cible(soutien::Enfant::moi_meme(),
                          {u("--enfant=xls_cible_gardee"), u("--adresse=") + fichier_adresse},
                          QProcessEnvironment::systemEnvironment());
    ASSERT_GT(cible.pid(), 0);
    ASSERT_TRUE(cible.attendre_que(
        [&] { return QFile::exists(fichier_adresse) && champs_stat(cible.pid()).value(0) == "S"; }, 120000));
    bool lu = false;
    const quintptr adresse = lire_fichier(fichier_adresse).toULongLong(&lu);
    ASSERT_TRUE(lu);
    const Etat avant = etat(cible.pid(), adresse);
    // Seen from outside without the filters: the secret is readable, the state known.
    ASSERT_EQ(avant.memoire, QByteArray(SECRET));
    ASSERT_EQ(avant.lettre, "S");
    ASSERT_FALSE(avant.processeurs.isEmpty());
    ASSERT_GE(avant.classe_io, 0);

    // Beyond the calls that reach another process, its other doors: the signals a pipe sends,
    // its files under /proc, and its priority, scheduling, processors and limits.
    std::vector<const char*> appels(std::begin(sondes_xls::APPELS_VERS_UN_AUTRE),
                                    std::end(sondes_xls::APPELS_VERS_UN_AUTRE));
    for (const char* appel : {"f_setown", "f_setown_ex", "f_setsig", "o_async", "fioasync", "fiosetown", "proc_mem",
                              "proc_status", "proc_environ", "setpriority", "sched_setaffinity", "sched_setscheduler",
                              "sched_setparam", "sched_getaffinity", "ioprio_set", "prlimit_lu", "prlimit"})
        appels.push_back(appel);
    for (const sondes_xls::Cas& c : sondes_xls::CLASSEURS) {
        SCOPED_TRACE(c.classeur);
        QString ligne;
        QStringList mots;
        ASSERT_NO_FATAL_FAILURE(sondes_xls::essai_confinement(dossier, c.classeur, cible.pid(), ligne, mots));
        ASSERT_TRUE(mots.contains(u("filtre=oui"))) << ligne.toStdString();
        EXPECT_TRUE(mots.contains(u(c.lu))) << ligne.toStdString();
        // Under the first filter (« 1. ») and under the second, each call fails.
        for (const QString& phase : {u("1."), QString()})
            for (const char* appel : appels)
                EXPECT_TRUE(mots.contains(phase + QString::fromLatin1(appel) + u("=refus")))
                    << phase.toStdString() << appel << " : " << ligne.toStdString();
        // What is the child's own stays its own: its signals and priority in both phases, its
        // files under /proc while files may still be opened.
        EXPECT_TRUE(mots.contains(u("1.soi=permis"))) << ligne.toStdString();
        EXPECT_TRUE(mots.contains(u("soi=permis"))) << ligne.toStdString();
        EXPECT_TRUE(mots.contains(u("1.proc_soi=permis"))) << ligne.toStdString();

        // The target untouched: there, not stopped nor traced, its memory and state as before.
        const Etat apres = etat(cible.pid(), adresse);
        EXPECT_EQ(apres.lettre, avant.lettre) << "état";
        EXPECT_EQ(apres.nice, avant.nice) << "priorité";
        EXPECT_EQ(apres.politique, avant.politique) << "ordonnancement";
        EXPECT_EQ(apres.processeurs, avant.processeurs) << "processeurs";
        EXPECT_EQ(apres.classe_io, avant.classe_io) << "classe d'entrées-sorties";
        EXPECT_EQ(apres.limites, avant.limites) << "limites";
        EXPECT_EQ(apres.memoire, avant.memoire) << "mémoire";
        if (apres.lettre == "T" || apres.lettre == "t") ::kill(static_cast<pid_t>(cible.pid()), SIGCONT);
    }
}

// Under its first filter the child still reads the workbook it is given, by its path as on its
// standard input (the rules on files keep every folder but the other processes' open).
TEST(EnfantXlsPortes, LeClasseurSeLitEncoreParSonCheminEtSurLEntree) {
    soutien::DossierTemporaire dossier;
    const QByteArray classeur = tableur::ecrire_xls(u("Élèves"), {{u("Nom")}, {u("KOFFI")}, {u("TRAORÉ")}});
    dossier.ecrire(u("liste.xls"), classeur);
    for (const bool par_chemin : {true, false}) {
        SCOPED_TRACE(par_chemin ? "par son chemin" : "entrée standard");
        QProcess p;
        p.setProgram(tableur::_programme_xls());
        if (par_chemin) {
            p.setArguments({dossier.fichier(u("liste.xls"))});
        } else {
            p.setStandardInputFile(dossier.fichier(u("liste.xls")));
        }
        p.start();
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QByteArray sortie = p.readAllStandardOutput();
        EXPECT_TRUE(sortie.contains("TRAOR")) << sortie.size();
    }
}
