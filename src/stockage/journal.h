// The log file, the crash dump and the fault hooks of the workstation.
//
// Logging: every module writes through a QLoggingCategory of its own, named after the module
// under the application's logger ("mirevo_bureau.synchro", "mirevo_bureau.widgets"), defined
// in its .cpp with MIREVO_CATEGORIE so that, before the log is installed (tests, a start whose
// log folder cannot be made), only WARNING and above pass:
//
//     MIREVO_CATEGORIE(journal_synchro, "mirevo_bureau.synchro")
//     qCInfo(journal_synchro).noquote() << QStringLiteral("%1 lignes reçues.").arg(n);
//     journal::erreur(journal_synchro(), QStringLiteral("Synchronisation interrompue."));  // in a catch
//
// Once `installer_le_journal` has run: the application's tree writes INFO and above, except the
// HTTP layer and the keyring layer (RETENUS) and their children, held at WARNING
// because at INFO they would write every address requested; DEBUG is never written; another
// library's category writes WARNING and above; Qt's own messages ("qt.*", "default") never reach
// the file. Headers, tokens, passwords and bodies must never be logged; as a last guard the
// writer masks the values of authorisation headers and of token and password fields.
//
// Threads: every background Qt thread derives from FilSurveille and puts its body in
// `executer()`; a plain thread (std::thread) runs its body through `executer_le_fil`. A failure
// that escapes the body is then logged with the thread's name and told to the user, and a crash
// of that thread, even a stack overflow, still leaves its dump.
#pragma once

#include "socle/erreurs.h"

#include <QLoggingCategory>
#include <QString>
#include <QThread>

#include <csignal>
#include <functional>

// For a function that catches abi::__forced_unwind (a thread's own quiet exit, to be rethrown):
// the unwinder hands that catch a null reference, which the sanitizer's null check would report.
#define MIREVO_RATTRAPE_LA_SORTIE_DU_FIL __attribute__((no_sanitize("null")))

// Defines the category function `fonction` of a module, named `nom` ("mirevo_bureau.<module>").
#define MIREVO_CATEGORIE(fonction, nom) Q_LOGGING_CATEGORY(fonction, nom, QtWarningMsg)

namespace journal {

inline const QString DOSSIER_JOURNAL = QStringLiteral("journal");
inline const QString NOM_JOURNAL = QStringLiteral("mirevo-bureau.log");
inline const QString NOM_PLANTAGES = QStringLiteral("plantages.log");

// Rotation of the log file: a line that would bring the file to TAILLE_MAX bytes first moves the
// file to ".1" (and ".1" to ".2", ".2" to ".3"; the oldest ".3" is dropped).
inline constexpr qint64 TAILLE_MAX = 1048576;
inline constexpr int COPIES = 3;

// Names of the loggers: the application's, and those of the HTTP layer (api/client) and of the
// keyring layer (api/trousseau), under either form of their module's name.
inline constexpr const char* RACINE = "mirevo_bureau";
inline constexpr const char* RETENUS[] = {"mirevo_bureau.client", "mirevo_bureau.api.client", "mirevo_bureau.trousseau",
                                          "mirevo_bureau.api.trousseau"};

// The application's own logger, "mirevo_bureau".
const QLoggingCategory& mirevo_bureau();

// The log folder cannot be created or the log file cannot be opened.
class JournalIndisponible : public Erreur {
public:
    using Erreur::Erreur;
};

// The log folder: `dossier` (the user's data folder when empty) followed by "journal".
// Creates nothing; fails only as config::dossier_donnees does.
QString dossier_du_journal(const QString& dossier = {});

// Installs the log and the crash file for the whole process and returns the log file's path:
// the log folder (0700, narrowed at every start), the rotating log file (0600), the levels, the
// message handler, then the crash file (0600), kept open, and the fatal-signal handler on an
// alternate stack. Throws JournalIndisponible when the folder or the log file cannot be made;
// a crash file that cannot be opened is passed over (crashes then leave no dump). Another call
// replaces the earlier log and crash file (it never writes a line twice).
QString installer_le_journal(const QString& dossier = {});

// Levels Qt does not have: ERROR is a critical message marked as an error. Inside a catch block
// the failure being handled, where it happened and the stack follow the line.
void erreur(const QLoggingCategory& categorie, const QString& message);
void critique(const QLoggingCategory& categorie, const QString& message);

// A failure that nothing caught.
struct Defaut {
    QString type;     // short name of its kind (class name without namespace); empty when unknown
    QString message;  // its text
    QString lieu;     // where it was caught (event and receiver, thread body...)
    QString pile;     // the stack where it was caught, one frame per line, most recent first
};

// Describes the failure being handled. Call inside a catch block only.
Defaut defaut_en_cours(const QString& lieu);

// The one sentence told to the user: "Un défaut du poste est survenu (<type> : <first line of
// the message, at most 160 characters>). Le programme continue et votre travail est gardé ; le
// détail est dans le journal (Profil › Ouvrir le journal)."
QString phrase_du_defaut(const QString& type, const QString& message);

// Installs, for the whole process and in place of any earlier one, what tells the user of an
// uncaught failure; `prevenir` may be called from any thread and must bring the text to the
// window thread itself.
void installer_les_crochets(std::function<void(const QString&)> prevenir);

// The fault hook: a CRITICAL record "Exception non rattrapée" with the failure, where it
// happened and the stack, then `prevenir` with the sentence. Never throws.
void crochet(const Defaut& defaut) noexcept;
// The same for a failure that escaped the body of a plain worker thread.
void crochet_des_fils(const Defaut& defaut) noexcept;

// Runs `corps`; a failure escaping it goes to `crochet` with `lieu` (code run by Qt: a thread
// created with QThread::create, a task handed to a pool). A thread's own quiet exit (pthread_exit,
// cancellation) passes through untouched.
MIREVO_RATTRAPE_LA_SORTIE_DU_FIL void executer_sous_garde(const QString& lieu, const std::function<void()>& corps);
// The body of a plain worker thread: the alternate signal stack for the thread's life, and a
// failure escaping `corps` goes to `crochet_des_fils`.
MIREVO_RATTRAPE_LA_SORTIE_DU_FIL void executer_le_fil(const QString& lieu, const std::function<void()>& corps);

// Gives the calling thread an alternate signal stack, so that a crash by stack overflow still
// leaves its dump; a thread that already has one keeps it. Removed when the object is destroyed.
class PileDeSecours {
public:
    PileDeSecours();
    ~PileDeSecours();
    PileDeSecours(const PileDeSecours&) = delete;
    PileDeSecours& operator=(const PileDeSecours&) = delete;

private:
    void* zone_ = nullptr;
    stack_t ancienne_{};
};

// The base of every background Qt thread: its body goes in `executer()`, which runs with the
// alternate signal stack; a failure that escapes it is logged with the thread's name and place
// and told to the user, and the thread ends normally (finished is emitted).
class FilSurveille : public QThread {
    Q_OBJECT
public:
    using QThread::QThread;

    // Asks the thread to stop (an interruption request) and wakes it where it waits for work, so
    // that it ends at once rather than at its next look.
    void demander_l_arret();

protected:
    virtual void executer() = 0;
    // Wakes the thread's own wait for work, if it has one; its wait must also end on an
    // interruption request.
    virtual void reveiller() {}

private:
    void run() final;
};

}  // namespace journal
