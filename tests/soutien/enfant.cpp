/*
 * Runs a program as a child process and watches it from a test, and holds the table of scenarios
 * that a test executable can run in place of its tests. Scenarios register themselves during
 * static initialisation; main then calls lancer_scenario_enfant, which also records the
 * executable's path for moi_meme. An Enfant spawns its program with both outputs on pipes, drains
 * them while waiting, and reaps the process in `fin` or in its destructor. Text read by
 * attendre_que is kept and handed over at the start of the Issue.
 */
#include "soutien/enfant.h"

#include "soutien/soutien.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace soutien {

namespace {

// A local static, built at first use: registrations run during static initialisation of other
// source files, when a plain global here might not exist yet.
std::map<std::string, Scenario>& scenarios() {
    static std::map<std::string, Scenario> table;
    return table;
}

QString& chemin_de_l_executable() {
    static QString chemin;
    return chemin;
}

QByteArray lire_tout(int fd) {
    QByteArray tout;
    char tampon[4096];
    for (;;) {
        // On a non-blocking pipe with nothing in it, read fails with EAGAIN and the loop ends,
        // giving what has come so far; on a blocking one it goes on to the end of file. A
        // descriptor of -1 gives empty text.
        const ssize_t n = ::read(fd, tampon, sizeof tampon);
        if (n > 0) {
            tout.append(tampon, n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    return tout;
}

void court_repos() {
    struct timespec ts {
        0, 5 * 1000000L
    };
    ::nanosleep(&ts, nullptr);
}

}  // namespace

EnregistrementScenario::EnregistrementScenario(const char* nom, Scenario scenario) {
    scenarios()[nom] = std::move(scenario);
}

std::optional<int> lancer_scenario_enfant(int argc, char** argv) {
    if (argc > 0) {
        char reel[4096];
        // readlink writes no final zero, hence the length passed on. This runs in the parent too,
        // before the test for "--enfant=": moi_meme is empty until then.
        const ssize_t n = ::readlink("/proc/self/exe", reel, sizeof reel - 1);
        chemin_de_l_executable() = n > 0 ? QString::fromLocal8Bit(reel, n) : QString::fromLocal8Bit(argv[0]);
    }
    if (argc < 2 || std::strncmp(argv[1], "--enfant=", 9) != 0) return std::nullopt;
    const auto trouve = scenarios().find(argv[1] + 9);
    // An unknown scenario ends the child with status 99 instead of letting it run the tests.
    if (trouve == scenarios().end()) return 99;
    std::vector<char*> reste;
    reste.push_back(argv[0]);
    // Drops the "--enfant=" argument: « prog --enfant=echec --a=1 » reaches the scenario as argc 2
    // with « prog », « --a=1 », and a closing null as in main.
    for (int i = 2; i < argc; ++i) reste.push_back(argv[i]);
    reste.push_back(nullptr);
    return trouve->second(static_cast<int>(reste.size()) - 1, reste.data());
}

QString Enfant::moi_meme() { return chemin_de_l_executable(); }

Enfant::Enfant(const QString& programme, const QStringList& arguments, const QProcessEnvironment& env) {
    std::vector<std::string> args{programme.toStdString()};
    for (const QString& a : arguments) args.push_back(a.toStdString());
    std::vector<std::string> vars;
    for (const QString& cle : env.keys()) vars.push_back((cle + QLatin1Char('=') + env.value(cle)).toStdString());
    std::vector<char*> argv;
    // These pointers lead into the strings of `args`, which must not grow or go away before the
    // spawn; the same holds for `envp` and `vars`.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);

    int tube_sortie[2];
    int tube_erreurs[2];
    // Close-on-exec keeps the pipe ends out of other programs spawned meanwhile, which would hold
    // off the end of file. The copies that dup2 puts on 1 and 2 do not carry the flag, so the
    // child keeps those.
    if (::pipe2(tube_sortie, O_CLOEXEC) != 0 || ::pipe2(tube_erreurs, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, tube_sortie[1], 1);
    posix_spawn_file_actions_adddup2(&actions, tube_erreurs[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    // Does not search PATH: `programme` must be a path. The child gets `env` as its whole
    // environment.
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(tube_sortie[1]);
    ::close(tube_erreurs[1]);
    sortie_ = tube_sortie[0];
    erreurs_ = tube_erreurs[0];
    // Non-blocking: the pipes are drained while the child runs, so it never blocks on them.
    ::fcntl(sortie_, F_SETFL, O_NONBLOCK);
    ::fcntl(erreurs_, F_SETFL, O_NONBLOCK);
    // After a failed spawn pid_ stays -1: signals are ignored and `fin` returns at once with
    // `termine` false.
    if (rc == 0) pid_ = pid;
}

Enfant::~Enfant() {
    if (pid_ > 0 && !fini_) {
        ::kill(static_cast<pid_t>(pid_), SIGKILL);
        ::waitpid(static_cast<pid_t>(pid_), nullptr, 0);
    }
    if (sortie_ >= 0) ::close(sortie_);
    if (erreurs_ >= 0) ::close(erreurs_);
}

void Enfant::signaler(int sig) const {
    if (pid_ > 0 && !fini_) ::kill(static_cast<pid_t>(pid_), sig);
}

bool Enfant::attendre_que(const std::function<bool()>& condition, int delai_ms) {
    struct timespec debut {};
    ::clock_gettime(CLOCK_MONOTONIC, &debut);
    for (;;) {
        lu_sortie_ += lire_tout(sortie_);
        lu_erreurs_ += lire_tout(erreurs_);
        if (condition()) return true;
        siginfo_t info{};
        // WNOWAIT looks at the child's end without reaping it, so `fin` can still collect the
        // status. Once it has ended the condition is tried a last time, as it may have become true
        // just before.
        if (pid_ <= 0 || fini_ || ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            info.si_pid != 0) {
            return condition();
        }
        struct timespec maintenant {};
        ::clock_gettime(CLOCK_MONOTONIC, &maintenant);
        const long long ecoule =
            (maintenant.tv_sec - debut.tv_sec) * 1000LL + (maintenant.tv_nsec - debut.tv_nsec) / 1000000;
        if (ecoule > delai_ms) return false;
        court_repos();
    }
}

Issue Enfant::fin(int delai_ms) {
    Issue issue;
    issue.sortie = lu_sortie_;
    issue.erreurs = lu_erreurs_;
    if (pid_ <= 0) return issue;
    struct timespec debut {};
    ::clock_gettime(CLOCK_MONOTONIC, &debut);
    int statut = 0;
    for (;;) {
        // Drained at each turn: a child that fills a pipe would block on its write and not end.
        issue.sortie += lire_tout(sortie_);
        issue.erreurs += lire_tout(erreurs_);
        const pid_t r = ::waitpid(static_cast<pid_t>(pid_), &statut, WNOHANG);
        if (r == static_cast<pid_t>(pid_)) {
            issue.termine = true;
            break;
        }
        struct timespec maintenant {};
        ::clock_gettime(CLOCK_MONOTONIC, &maintenant);
        const long long ecoule =
            (maintenant.tv_sec - debut.tv_sec) * 1000LL + (maintenant.tv_nsec - debut.tv_nsec) / 1000000;
        if (ecoule > delai_ms) {
            ::kill(static_cast<pid_t>(pid_), SIGKILL);
            ::waitpid(static_cast<pid_t>(pid_), &statut, 0);
            break;
        }
        court_repos();
    }
    // The pid is reaped and may be reused, so signaler and the destructor must not touch it from
    // here on. The pipes go back to blocking to read what is left up to the end of file.
    fini_ = true;
    ::fcntl(sortie_, F_SETFL, 0);
    ::fcntl(erreurs_, F_SETFL, 0);
    issue.sortie += lire_tout(sortie_);
    issue.erreurs += lire_tout(erreurs_);
    if (WIFEXITED(statut)) issue.code = WEXITSTATUS(statut);
    if (WIFSIGNALED(statut)) issue.signal = WTERMSIG(statut);
    return issue;
}

QProcessEnvironment environnement_enfant(const QString& donnees) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), donnees);
    env.insert(QStringLiteral("HOME"), donnees);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("fr_FR.UTF-8"));
    env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Paris"));
    return env;
}

void finir_par_le_signal(Enfant& programme, int sig, const QString& nom, const QString& journal, qint64 sous_ms) {
    QElapsedTimer montre;
    montre.start();
    programme.signaler(sig);
    // Waits up to a minute whatever `sous_ms` is, so a slow end is reported with its duration and
    // log rather than as a kill.
    const Issue issue = programme.fin(60000);
    const qint64 duree = montre.elapsed();
    ASSERT_TRUE(issue.termine);
    // Signal 0 with status 0 means the program caught the signal and quit by itself.
    EXPECT_EQ(issue.signal, 0);
    EXPECT_EQ(issue.code, 0) << issue.erreurs.constData();
    EXPECT_LT(duree, sous_ms) << lire_fichier(journal).toStdString();
    const QString lu = lire_fichier(journal);
    EXPECT_TRUE(lu.contains(QStringLiteral("Fin demandée par le signal ") + nom)) << lu.toStdString();
}

QString argument(int argc, char** argv, const QString& cle) {
    const QString debut = QStringLiteral("--") + cle + QLatin1Char('=');
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a.startsWith(debut)) return a.mid(debut.size());
    }
    return {};
}

}  // namespace soutien
