// Child processes of a test: a test executable started again by its test with "--enfant=<name>"
// runs the scenario of that name instead of its tests (before any Qt application exists), so
// that a test can watch a whole process start, fail, crash or quit.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace soutien {

// A scenario: the child's arguments (after "--enfant=<name>") to its exit code.
using Scenario = std::function<int(int argc, char** argv)>;

struct EnregistrementScenario {
    EnregistrementScenario(const char* nom, Scenario scenario);
};

// Registers the scenario `nom` (a plain identifier) with the body that follows, in which `argc`
// and `argv` are the child's arguments: SCENARIO_ENFANT(echec) { ...; return 1; }
#define SCENARIO_ENFANT(nom)                                                                                           \
    static int scenario_enfant_##nom(int argc, char** argv);                                                           \
    static const ::soutien::EnregistrementScenario enregistrement_##nom(#nom, scenario_enfant_##nom);                  \
    static int scenario_enfant_##nom([[maybe_unused]] int argc, [[maybe_unused]] char** argv)

// Called first by the tests' main: runs the scenario named by "--enfant=<name>" when there is
// one, and gives its exit code.
std::optional<int> lancer_scenario_enfant(int argc, char** argv);

// The value of "--<cle>=<value>" among a scenario's arguments; empty when it is not given.
QString argument(int argc, char** argv, const QString& cle);

// How a child ended.
struct Issue {
    bool termine = false;  // ended within the allowed time (otherwise it was killed)
    int code = -1;         // exit status when it exited
    int signal = 0;        // the signal that killed it, 0 when it exited
    QByteArray sortie;
    QByteArray erreurs;
};

// A child process: `programme` with `arguments`, in the test environment completed by `env`.
class Enfant {
public:
    Enfant(const QString& programme, const QStringList& arguments, const QProcessEnvironment& env);
    ~Enfant();
    Enfant(const Enfant&) = delete;
    Enfant& operator=(const Enfant&) = delete;

    // This test executable running the scenario `scenario`.
    static QString moi_meme();

    qint64 pid() const { return pid_; }
    // Sends a signal to the child.
    void signaler(int sig) const;
    // Whether `condition` became true within `delai_ms` (checked every few milliseconds) while
    // the child runs.
    bool attendre_que(const std::function<bool()>& condition, int delai_ms = 20000);
    // Waits for the end (killing the child after `delai_ms`).
    Issue fin(int delai_ms = 30000);

private:
    qint64 pid_ = -1;
    int sortie_ = -1;
    int erreurs_ = -1;
    bool fini_ = false;
    QByteArray lu_sortie_;
    QByteArray lu_erreurs_;
};

// Sends `sig` to a running workstation and checks that it ends of itself, with status 0, within
// `sous_ms`, its log `journal` saying « Fin demandée par le signal <nom> ».
void finir_par_le_signal(Enfant& programme, int sig, const QString& nom, const QString& journal, qint64 sous_ms);

// The environment of a child working in the data folder `donnees`: offscreen, the data folder
// under XDG_DATA_HOME, HOME set to it as well.
QProcessEnvironment environnement_enfant(const QString& donnees);

}  // namespace soutien
