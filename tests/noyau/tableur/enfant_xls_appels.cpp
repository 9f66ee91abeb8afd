// CTest label: fichiers_surs
// The legacy workbook's child, `mirevo-xls`, seen from its system calls (traced by strace): it
// closes the descriptors its caller left open and installs its filter before it reads one byte of
// the workbook, whether the workbook is sound or damaged, given on standard input or by its path;
// once the workbook is read or refused, a second filter closes it to every file; and its test
// mode reports after a damaged workbook too.
#include "regles/tableur/tableur_ecriture.h"
#include "regles/tableur/tableur_xls.h"
#include "socle/litteral.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <functional>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using litteral::u;

namespace {

// Descriptors the caller leaves open for the child, as a workstation's connection would be.
constexpr int FICHIER_HERITE = 100;
constexpr int SOCKET_HERITEE = 101;

// A descriptor left open (no close-on-exec) at a fixed number for the time of a test.
class Heritage {
public:
    explicit Heritage(const QString& fichier) {
        const int f = ::open(QFile::encodeName(fichier).constData(), O_RDONLY);
        int paire[2] = {-1, -1};
        ::socketpair(AF_UNIX, SOCK_STREAM, 0, paire);
        ok_ = f >= 0 && paire[0] >= 0 && ::dup2(f, FICHIER_HERITE) == FICHIER_HERITE &&
              ::dup2(paire[0], SOCKET_HERITEE) == SOCKET_HERITEE;
        for (int d : {f, paire[0]})
            if (d >= 0) ::close(d);
        autre_bout_ = paire[1];
    }
    ~Heritage() {
        ::close(FICHIER_HERITE);
        ::close(SOCKET_HERITEE);
        if (autre_bout_ >= 0) ::close(autre_bout_);
    }
    Heritage(const Heritage&) = delete;
    Heritage& operator=(const Heritage&) = delete;
    bool ok() const { return ok_ && ::fcntl(FICHIER_HERITE, F_GETFD) == 0 && ::fcntl(SOCKET_HERITEE, F_GETFD) == 0; }

private:
    bool ok_ = false;
    int autre_bout_ = -1;
};

struct Trace {
    QStringList appels;  // one system call a line, the process number taken away
    QByteArray sortie;
    int code = -1;
};

// Runs the child under strace with its workbook on standard input (or by its path), and the
// caller's descriptors open.
Trace tracer(const soutien::DossierTemporaire& dossier, const QString& classeur, bool par_chemin,
             const QStringList& arguments) {
    Trace t;
    const QString journal = dossier.fichier(u("appels.txt"));
    QFile::remove(journal);
    QProcess p;
    p.setProgram(QStandardPaths::findExecutable(u("strace")));
    QStringList a{u("-f"), u("-qq"), u("-s"), u("64"), u("-o"), journal, tableur::_programme_xls()};
    a += arguments;
    if (par_chemin) a << classeur;
    p.setArguments(a);
    if (!par_chemin) p.setStandardInputFile(classeur);
    p.start();
    if (!p.waitForFinished(120000)) return t;
    t.code = p.exitCode();
    t.sortie = p.readAllStandardOutput();
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly)) return t;
    static const QRegularExpression pid(u("^\\d+\\s+"));
    for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        t.appels << QString(l).remove(pid);
    return t;
}

int premier(const QStringList& appels, const std::function<bool(const QString&)>& test) {
    for (int i = 0; i < appels.size(); ++i)
        if (test(appels[i])) return i;
    return -1;
}

struct Cas {
    const char* nom;
    const char* fichier;
    bool par_chemin;
    bool essai;
};

}  // namespace

TEST(EnfantXlsAppels, FermeEtFiltreAvantDeLireUnOctet) {
    ASSERT_FALSE(QStandardPaths::findExecutable(u("strace")).isEmpty()) << "strace (outils/installer.sh)";
    soutien::DossierTemporaire dossier;
    const QByteArray sain = tableur::ecrire_xls(u("Élèves"), {{u("Nom")}, {u("KOFFI")}, {u("TRAORÉ")}});
    // Damaged: the compound file's header kept, its sectors overwritten (FreeXL reads past its
    // buffers on it: the sanitizers end the child there); and cut short (refused).
    QByteArray ecrase = sain.left(512);
    ecrase += QByteArray(sain.size() - 512, '\xFF');
    dossier.ecrire(u("sain.xls"), sain);
    dossier.ecrire(u("ecrase.xls"), ecrase);
    dossier.ecrire(u("coupe.xls"), sain.left(600));
    dossier.ecrire(u("secret.txt"), "rien");
    Heritage heritage(dossier.fichier(u("secret.txt")));
    ASSERT_TRUE(heritage.ok());

    const Cas cas[] = {
        {"sain, entrée standard", "sain.xls", false, false},
        {"sain, par son chemin", "sain.xls", true, false},
        {"écrasé, entrée standard", "ecrase.xls", false, false},
        {"écrasé, par son chemin", "ecrase.xls", true, false},
        {"coupé, entrée standard", "coupe.xls", false, false},
        {"essai, sain", "sain.xls", false, true},
        {"essai, coupé", "coupe.xls", false, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const bool endommage = QByteArray(c.fichier) != "sain.xls";
        const QString classeur = dossier.fichier(u(c.fichier));
        const QStringList arguments =
            c.essai ? QStringList{u("--essai-confinement"), dossier.fichier(u("secret.txt"))} : QStringList{};
        const Trace t = tracer(dossier, classeur, c.par_chemin, arguments);
        ASSERT_FALSE(t.appels.isEmpty());
        // Where the workbook is first reached: its path opened, or standard input read.
        const int classeur_lu = premier(t.appels, [&](const QString& l) {
            if (l.startsWith(u("execve("))) return false;
            return (c.par_chemin && l.contains(QLatin1Char('"') + classeur + QLatin1Char('"'))) ||
                   l.contains(u("\"/dev/stdin\"")) || l.startsWith(u("read(0,"));
        });
        static const QRegularExpression reussi(u("\\)\\s+= 0$"));
        const int fermeture = premier(t.appels, [](const QString& l) {
            return l.startsWith(u("close_range(3, ")) && reussi.match(l).hasMatch();
        });
        QList<int> filtres;
        for (int i = 0; i < t.appels.size(); ++i)
            if (t.appels[i].startsWith(u("prctl(PR_SET_SECCOMP")) && reussi.match(t.appels[i]).hasMatch()) filtres << i;
        const std::string fin_de_trace = t.appels.join(u("\n")).right(3000).toStdString();
        ASSERT_GE(classeur_lu, 0) << fin_de_trace;
        ASSERT_GE(fermeture, 0) << fin_de_trace;
        ASSERT_GE(filtres.size(), 1) << fin_de_trace;
        EXPECT_LT(fermeture, filtres[0]);
        EXPECT_LT(filtres[0], classeur_lu);
        // Unless the sanitizers ended it inside FreeXL, the second filter comes once the workbook
        // is read or given up, before the test mode's tries.
        const bool arrete_par_les_sanitizers = t.code == 1 && endommage;
        if (!arrete_par_les_sanitizers) {
            ASSERT_EQ(filtres.size(), 2) << fin_de_trace;
            EXPECT_LT(classeur_lu, filtres[1]);
        }
        // The caller's descriptors are never used, and no socket or process is ever made.
        for (const QString& l : t.appels) {
            for (int d : {FICHIER_HERITE, SOCKET_HERITEE})
                EXPECT_FALSE(l.contains(QStringLiteral("(%1,").arg(d)) || l.contains(QStringLiteral("(%1)").arg(d)))
                    << l.toStdString();
            if (l.startsWith(u("socket(")) || l.startsWith(u("connect(")) || l.startsWith(u("clone(")) ||
                l.startsWith(u("fork(")) || l.startsWith(u("vfork("))) {
                EXPECT_TRUE(l.contains(u("= -1 E")) || l.contains(u("CLONE_THREAD"))) << l.toStdString();
            }
        }
        if (c.essai) {
            const QStringList mots = QString::fromUtf8(t.sortie).trimmed().split(QLatin1Char(' '));
            EXPECT_TRUE(mots.contains(u("filtre=oui"))) << t.sortie.toStdString();
            EXPECT_TRUE(mots.contains(endommage ? u("classeur=illisible") : u("classeur=lu")))
                << t.sortie.toStdString();
            for (const char* refuse : {"fichier=refus", "socket=refus", "unix=refus", "processus=refus"})
                EXPECT_TRUE(mots.contains(u(refuse))) << refuse << " : " << t.sortie.toStdString();
            EXPECT_EQ(t.code, endommage ? 2 : 0);
        } else if (endommage) {
            EXPECT_NE(t.code, 0) << fin_de_trace;
        } else {
            EXPECT_EQ(t.code, 0) << fin_de_trace;
        }
    }
}

// Confined from its start, the child still reads a workbook for the workstation's reader.
TEST(EnfantXlsAppels, LeLecteurConfineLitEncoreSonClasseur) {
    const auto [lignes, nom] = tableur::_lire_xls(tableur::ecrire_xls(u("Élèves"), {{u("Nom")}, {u("KÉITA")}}));
    EXPECT_EQ(nom, u("Élèves"));
    ASSERT_EQ(lignes.size(), 2);
}
