/*
 * Turns each accepted Qt message into one masked, timestamped record in a rotating file, and
 * writes the stacks of the threads to a second file when a fatal signal strikes.
 * `installer_le_journal` sets up both: a category filter and a message handler feed the `Ecrivain`
 * under its mutex, while the signal handlers reach the crash file through an atomic descriptor and
 * take no lock. Exceptions that escape a guarded thread body become a `Defaut`, which `crochet`
 * logs and then tells to the user. The code run by the signal handlers must stay free of
 * allocation, locks and Qt calls.
 */
#include "stockage/journal.h"

#include "socle/valeurs.h"
#include "stockage/config.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageLogger>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <typeinfo>
#include <unistd.h>

namespace journal {

MIREVO_CATEGORIE(mirevo_bureau, "mirevo_bureau")

namespace {

// ---------------------------------------------------------------------------------------------
// Names and levels

bool dans_l_arbre(const char* nom, const char* racine) {
    // Equal first `n` characters mean `nom` has at least `n` of them, so reading `nom[n]` stays in
    // bounds. That character must end the name or be a dot: with the root "qt", "qt.network"
    // belongs to the tree and "qtfoo" does not.
    const size_t n = std::strlen(racine);
    return std::strncmp(nom, racine, n) == 0 && (nom[n] == '\0' || nom[n] == '.');
}

bool retenu_a_warning(const char* nom) {
    for (const char* retenu : RETENUS) {
        if (dans_l_arbre(nom, retenu)) return true;
    }
    return false;
}

// "default" is the category of plain qDebug() or qWarning() calls, which name none.
bool de_qt(const char* nom) { return std::strcmp(nom, "default") == 0 || dans_l_arbre(nom, "qt"); }

// ERROR is written by `erreur` as a critical message with this mark set on its thread.
thread_local bool marque_erreur = false;

const char* nom_du_niveau(QtMsgType type) {
    switch (type) {
    case QtDebugMsg: return "DEBUG";
    case QtInfoMsg: return "INFO";
    case QtWarningMsg: return "WARNING";
    case QtCriticalMsg: return marque_erreur ? "ERROR" : "CRITICAL";
    case QtFatalMsg: return "CRITICAL";
    }
    return "CRITICAL";
}

// Whether a record of `categorie` at `type` goes into the file.
bool a_ecrire(const char* categorie, QtMsgType type) {
    if (type == QtDebugMsg) return false;
    // Repeats the rule of `filtre` at the moment of writing, and adds the one for categories
    // outside RACINE, whose levels `filtre` leaves alone. At INFO, "mirevo_bureau.synchro" passes,
    // "mirevo_bureau.client" does not, and neither does any name outside the tree.
    if (dans_l_arbre(categorie, RACINE)) return type != QtInfoMsg || !retenu_a_warning(categorie);
    return type != QtInfoMsg;
}

// ---------------------------------------------------------------------------------------------
// Thread names

QString nom_du_fil() {
    // The sources are tried from the most to the least telling: the Qt object name, "principal"
    // when the thread id equals the process id, the system name, then the number, as in
    // "fil-4312".
    const pid_t tid = static_cast<pid_t>(::gettid());
    QThread* fil = QThread::currentThread();
    const QString nom = fil ? fil->objectName() : QString();
    if (!nom.isEmpty()) return nom;
    if (tid == ::getpid()) return QStringLiteral("principal");
    char systeme[32] = {};
    char principal[32] = {};
    if (::pthread_getname_np(::pthread_self(), systeme, sizeof systeme) == 0 && systeme[0] != '\0') {
        // A thread that was given no name of its own carries its creator's: that one says nothing.
        QFile comm(QStringLiteral("/proc/self/comm"));
        if (comm.open(QIODevice::ReadOnly)) {
            const QByteArray lu = comm.readAll().trimmed();
            // Copies one byte less than the buffer holds; the array starts zeroed, so the text
            // stays terminated even when cut. /proc/self/comm gives the name of the main thread,
            // whichever thread reads it.
            std::strncpy(principal, lu.constData(), sizeof principal - 1);
        }
        if (std::strcmp(systeme, principal) != 0) return QString::fromUtf8(systeme);
    }
    return QStringLiteral("fil-") + QString::number(tid);
}

// ---------------------------------------------------------------------------------------------
// Masking of secrets: the last guard, should a header, a token or a password reach a record.

const QString MASQUE = QStringLiteral("[masqué]");

// Applies four passes, from the widest to the narrowest. "Authorization: Bearer abc" loses
// everything after the colon in the first; a lone "Bearer abc" becomes "Bearer [masqué]" in the
// second; "token=abc" is handled by the third; "?code=abc&state=1" becomes
// "?code=[masqué]&state=1" in the last. The captured groups put back the field's name, quotes and
// separator, so the record still shows which field was there.
QString masquer(QString texte) {
    static const QRegularExpression entetes(
        QStringLiteral("(?<![\\w-])((?:proxy-)?authorization|cookie|set-cookie|x-api-key)(['\"]?\\s*[:=]\\s*)"
                       "(?:\"[^\"\\r\\n]*\"?|'[^'\\r\\n]*'?|[^\\r\\n]*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression schemas(QStringLiteral("\\b(bearer|basic)\\s+[A-Za-z0-9._~+/=-]+"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The `\\1` after the name requires the same quote, or none, on both sides of it, so JSON keys
    // and bare names are both matched. A quoted value may contain escaped characters; an unquoted
    // one stops at a blank or a delimiter, which keeps the rest of the line readable.
    static const QRegularExpression champs(
        QStringLiteral("(?<![\\w-])(['\"]?)(access_token|refresh_token|id_token|access|refresh|token|jeton|jetons|"
                       "password|passwd|mot_de_passe|secret|client_secret|code_verifier|api_key|apikey)\\1"
                       "(\\s*[:=]\\s*)(?:\"(?:[^\"\\\\\\r\\n]|\\\\.)*\"?|'[^'\\r\\n]*'?|[^\\s&,;\"'}\\]]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression code(QStringLiteral("([?&](?:code|code_verifier)=)[^&\\s#\"']+"),
                                         QRegularExpression::CaseInsensitiveOption);
    texte.replace(entetes, QStringLiteral("\\1\\2") + MASQUE);
    texte.replace(schemas, QStringLiteral("\\1 ") + MASQUE);
    texte.replace(champs, QStringLiteral("\\1\\2\\1\\3") + MASQUE);
    texte.replace(code, QStringLiteral("\\1") + MASQUE);
    return texte;
}

// ---------------------------------------------------------------------------------------------
// The rotating file

QString deux(int n, int largeur = 2) { return QStringLiteral("%1").arg(n, largeur, 10, QLatin1Char('0')); }

// Local time in a fixed width, such as "2024-03-05 09:07:02,041", so that records line up. The
// crash dump uses `ecrire_date_utc` instead, since this function allocates.
QString horodatage() {
    const QDateTime maintenant = QDateTime::currentDateTime();
    const QDate d = maintenant.date();
    const QTime t = maintenant.time();
    return deux(d.year(), 4) + QLatin1Char('-') + deux(d.month()) + QLatin1Char('-') + deux(d.day()) +
           QLatin1Char(' ') + deux(t.hour()) + QLatin1Char(':') + deux(t.minute()) + QLatin1Char(':') +
           deux(t.second()) + QLatin1Char(',') + deux(t.msec(), 3);
}

int ouvrir_en_ajout(const QString& chemin) {
    // O_APPEND makes each write land at the current end of the file, and O_CLOEXEC keeps the
    // descriptor out of programs the process starts. The mode 0600 counts only when the file is
    // created; an existing one is narrowed separately by `installer_le_journal`.
    return ::open(QFile::encodeName(chemin).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

// Goes on after a short write and retries one interrupted by a signal. On false, a first part of
// the data may already be in the file. The signal handlers use it too, so it must keep to plain
// system calls.
bool tout_ecrire(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t ecrit = ::write(fd, p, n);
        if (ecrit < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += ecrit;
        n -= static_cast<size_t>(ecrit);
    }
    return true;
}

// Owns the descriptor it is given and closes it when destroyed, hence no copies. It has no lock of
// its own: `gestionnaire` calls it while holding `verrou_ecrivain`.
class Ecrivain {
public:
    Ecrivain(QString chemin, int fd) : chemin_(std::move(chemin)), fd_(fd) {
        struct stat st {};
        // The file is opened for appending and may hold records from earlier runs; starting from
        // its real size makes them count towards TAILLE_MAX.
        taille_ = ::fstat(fd_, &st) == 0 ? st.st_size : 0;
    }
    ~Ecrivain() {
        if (fd_ >= 0) ::close(fd_);
    }
    Ecrivain(const Ecrivain&) = delete;
    Ecrivain& operator=(const Ecrivain&) = delete;

    // One record, its stack lines included, in one write. False when nothing could be written.
    bool ecrire(const QByteArray& enregistrement) {
        // The size is tested before writing, so a record is never split across two files. With
        // 1048500 bytes present, a record of 76 bytes reaches 1048576 and rotates first, while one
        // of 75 still fits. An empty file is not rotated, so a record larger than TAILLE_MAX is
        // written whole.
        if (fd_ >= 0 && taille_ > 0 && taille_ + enregistrement.size() >= TAILLE_MAX) tourner();
        // The descriptor is negative here when a rotation could not reopen the file; opening is
        // tried again at each record, so logging resumes once the cause is gone.
        if (fd_ < 0) {
            fd_ = ouvrir_en_ajout(chemin_);
            if (fd_ < 0) return false;
            taille_ = 0;
        }
        if (!tout_ecrire(fd_, enregistrement.constData(), static_cast<size_t>(enregistrement.size()))) return false;
        taille_ += enregistrement.size();
        return true;
    }

private:
    QByteArray copie(int rang) const { return QFile::encodeName(chemin_ + QLatin1Char('.') + QString::number(rang)); }

    void tourner() {
        ::close(fd_);
        // Stays at -1 if the reopening below fails, so that neither `ecrire` nor the destructor
        // uses a closed number.
        fd_ = -1;
        ::unlink(copie(COPIES).constData());
        // Goes from the oldest copy down, because rename replaces its target: ".2" moves to ".3",
        // then ".1" to ".2", and only then is ".1" free for the current file. The other order
        // would overwrite copies not yet moved.
        for (int rang = COPIES - 1; rang >= 1; --rang) ::rename(copie(rang).constData(), copie(rang + 1).constData());
        ::rename(QFile::encodeName(chemin_).constData(), copie(1).constData());
        fd_ = ouvrir_en_ajout(chemin_);
        taille_ = 0;
    }

    QString chemin_;
    int fd_;
    qint64 taille_ = 0;
};

std::mutex verrou_ecrivain;
// Null until the log is installed. Replacing it destroys the earlier writer, which closes its
// file.
std::unique_ptr<Ecrivain> ecrivain;  // under verrou_ecrivain
QtMessageHandler gestionnaire_precedent = nullptr;
QLoggingCategory::CategoryFilter filtre_precedent = nullptr;
std::once_flag une_fois_le_gestionnaire;

void filtre(QLoggingCategory* categorie) {
    // The previous filter runs first, so its choices hold for categories outside RACINE and are
    // overridden inside it. Turning levels off here spares the application's modules from building
    // messages that `a_ecrire` would drop.
    if (filtre_precedent) filtre_precedent(categorie);
    const char* nom = categorie->categoryName();
    if (!dans_l_arbre(nom, RACINE)) return;
    categorie->setEnabled(QtDebugMsg, false);
    categorie->setEnabled(QtInfoMsg, !retenu_a_warning(nom));
    categorie->setEnabled(QtWarningMsg, true);
    categorie->setEnabled(QtCriticalMsg, true);
}

// Set while this thread writes a record: a message that writing would itself raise goes to the
// previous handler instead of coming back here.
thread_local bool dans_le_gestionnaire = false;

// Takes each message Qt emits, on the thread that emits it. Qt's own messages go on to the
// previous handler, refused levels are dropped, and the rest is written as "date level category
// [thread] message".
void gestionnaire(QtMsgType type, const QMessageLogContext& contexte, const QString& message) {
    const char* categorie = contexte.category ? contexte.category : "default";
    if (de_qt(categorie) || dans_le_gestionnaire) {
        if (gestionnaire_precedent) gestionnaire_precedent(type, contexte, message);
        return;
    }
    if (!a_ecrire(categorie, type)) return;
    dans_le_gestionnaire = true;
    const QString ligne = horodatage() + QLatin1Char(' ') + QLatin1String(nom_du_niveau(type)) + QLatin1Char(' ') +
                          QString::fromUtf8(categorie) + QStringLiteral(" [") + nom_du_fil() + QStringLiteral("] ") +
                          message;
    // Masking covers the finished line, with the category, the thread name and any stack in the
    // message, so no part is added after it.
    QByteArray enregistrement = masquer(ligne).toUtf8();
    enregistrement.append('\n');
    bool ecrit = false;
    {
        // The lock is held for the write alone; formatting and masking, the slower part, run in
        // parallel on different threads.
        std::lock_guard<std::mutex> garde(verrou_ecrivain);
        if (ecrivain) ecrit = ecrivain->ecrire(enregistrement);
    }
    dans_le_gestionnaire = false;
    // A WARNING or worse that could not be written falls back to the previous handler; a lost INFO
    // is dropped. The flag is cleared and the lock released by now, so a message raised by that
    // handler is treated as a new one.
    if (!ecrit && type != QtInfoMsg && gestionnaire_precedent) gestionnaire_precedent(type, contexte, message);
}

// ---------------------------------------------------------------------------------------------
// The crash dump. Everything below the handlers' entry is async-signal-safe: raw system calls,
// no allocation, no lock; backtrace() is called once at installation so that its library is
// already loaded when it is needed.

std::atomic<int> fd_plantages{-1};
std::atomic<int> vidage{0};        // 1 while a thread writes the dump
std::atomic<pid_t> fil_appele{0};  // the thread asked to write its own stack
// Set to 1 by the asked thread once its stack is written, and polled by the dumping thread.
std::atomic<int> fil_a_repondu{0};
// Filled in at installation, since SIGRTMIN is only known at run time.
int signal_des_piles = 0;

constexpr int SIGNAUX_FATALS[] = {SIGSEGV, SIGFPE, SIGABRT, SIGBUS, SIGILL};

void ecrire_brut(int fd, const char* texte) { tout_ecrire(fd, texte, std::strlen(texte)); }

// Fills the buffer from its end, as digits come out lowest first: -42 stores '2', '4', then '-',
// and the last three bytes are written. The do loop gives "0" for zero. Negating as unsigned keeps
// the smallest long long from overflowing, and `i > 1` leaves room for the sign.
void ecrire_nombre(int fd, long long n) {
    char tampon[24];
    int i = sizeof tampon;
    const bool negatif = n < 0;
    unsigned long long u = negatif ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    do {
        tampon[--i] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0 && i > 1);
    if (negatif) tampon[--i] = '-';
    tout_ecrire(fd, tampon + i, sizeof tampon - static_cast<size_t>(i));
}

void ecrire_deux(int fd, long long n) {
    // Expects a value of zero or more: 7 gives "07", 12 stays "12".
    if (n < 10) ecrire_brut(fd, "0");
    ecrire_nombre(fd, n);
}

// The date in UTC, computed by hand (localtime_r may take a lock).
void ecrire_date_utc(int fd) {
    struct timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    long long s = ts.tv_sec;
    long long jours = s / 86400;
    long long reste = s % 86400;
    // Days to civil date (proleptic Gregorian).
    jours += 719468;
    // The 719468 days added above move the origin from 1970-01-01 to 0000-03-01. Years then start
    // in March, which puts the leap day last, and repeat every 146097 days, or 400 years.
    // Subtracting 146096 from a negative count makes the division round down. For 1970-01-01 the
    // count is 719468, so `ere` is 4 and `jde` 135080.
    const long long ere = (jours >= 0 ? jours : jours - 146096) / 146097;
    const long long jde = jours - ere * 146097;
    const long long ade = (jde - jde / 1460 + jde / 36524 - jde / 146096) / 365;
    long long annee = ade + ere * 400;
    // Day of the year counted from 1 March. Going on with 1970-01-01: `ade` is 369, `annee` 1969,
    // `jda` 306 and `mp` 10, which gives day 1 and month 1.
    const long long jda = jde - (365 * ade + ade / 4 - ade / 100);
    const long long mp = (5 * jda + 2) / 153;
    const long long jour = jda - (153 * mp + 2) / 5 + 1;
    const long long mois = mp < 10 ? mp + 3 : mp - 9;
    // January and February close a year that began in March, so they belong to the next civil
    // year: 1969 becomes 1970 in the example.
    if (mois <= 2) ++annee;
    ecrire_nombre(fd, annee);
    ecrire_brut(fd, "-");
    ecrire_deux(fd, mois);
    ecrire_brut(fd, "-");
    ecrire_deux(fd, jour);
    ecrire_brut(fd, " ");
    ecrire_deux(fd, reste / 3600);
    ecrire_brut(fd, ":");
    ecrire_deux(fd, reste % 3600 / 60);
    ecrire_brut(fd, ":");
    ecrire_deux(fd, reste % 60);
    ecrire_brut(fd, " UTC");
}

const char* nom_du_signal(int sig) {
    switch (sig) {
    case SIGSEGV: return "SIGSEGV (erreur de segmentation)";
    case SIGFPE: return "SIGFPE (erreur de calcul)";
    case SIGABRT: return "SIGABRT (abandon)";
    case SIGBUS: return "SIGBUS (erreur de bus)";
    case SIGILL: return "SIGILL (instruction illégale)";
    }
    return "inconnu";
}

// "/proc/self/task/<tid>/comm" into `chemin`.
void chemin_comm(char* chemin, size_t taille, pid_t tid) {
    // Built by hand because snprintf is not async-signal-safe. Digits are stored lowest first,
    // 4312 as "2134", and copied back in reverse. The test `i + 1 < taille` keeps a byte for the
    // final zero, so a short buffer cuts the path but never overflows.
    const char debut[] = "/proc/self/task/";
    const char fin[] = "/comm";
    char chiffres[16];
    int n = 0;
    unsigned long long u = static_cast<unsigned long long>(tid);
    do {
        chiffres[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0 && n < 15);
    size_t i = 0;
    for (size_t k = 0; debut[k] != '\0' && i + 1 < taille; ++k) chemin[i++] = debut[k];
    while (n > 0 && i + 1 < taille) chemin[i++] = chiffres[--n];
    for (size_t k = 0; fin[k] != '\0' && i + 1 < taille; ++k) chemin[i++] = fin[k];
    chemin[i] = '\0';
}

void ecrire_entete_du_fil(int fd, const char* avant, pid_t tid, const char* apres) {
    ecrire_brut(fd, avant);
    ecrire_nombre(fd, tid);
    char chemin[64];
    chemin_comm(chemin, sizeof chemin, tid);
    // The thread may have ended meanwhile; its number is then written without a name.
    const int comm = ::open(chemin, O_RDONLY | O_CLOEXEC);
    if (comm >= 0) {
        char nom[32];
        const ssize_t lu = ::read(comm, nom, sizeof nom - 1);
        ::close(comm);
        if (lu > 0) {
            // The kernel ends the name with a newline, which would break the header line. Reading
            // one byte less than the buffer holds leaves room for the final zero.
            ssize_t fin = lu;
            while (fin > 0 && (nom[fin - 1] == '\n' || nom[fin - 1] == '\0')) --fin;
            nom[fin] = '\0';
            ecrire_brut(fd, " « ");
            ecrire_brut(fd, nom);
            ecrire_brut(fd, " »");
        }
    }
    ecrire_brut(fd, apres);
}

// Writes the stack of the calling thread, which is why other threads have to be signalled to write
// theirs. The symbols go straight to the descriptor, without the allocation `pile_courante` makes.
// At most 128 frames are kept.
void ecrire_ma_pile(int fd) {
    void* cadres[128];
    const int n = ::backtrace(cadres, 128);
    ::backtrace_symbols_fd(cadres, n, fd);
}

// `ms` must stay below 1000, as it is all put in the nanosecond field. When a signal cuts the
// sleep short, nanosleep leaves the remaining time in `ts` and the loop sleeps only that.
void attendre_ms(long ms) {
    struct timespec ts {
        0, ms * 1000000L
    };
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// Read from the monotonic clock, so that setting the system time cannot stretch or shorten the
// deadlines of the dump.
long long maintenant_ms() {
    struct timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The other threads each write their own stack, one after the other, when signalled.
void ecrire_les_autres_fils(int fd, pid_t moi) {
    const int dossier = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dossier < 0) return;
    // The dump must end even if threads are stuck: 3 seconds for all of them and 500 ms for each,
    // so about six silent threads use up the whole allowance. Threads met after that get only a
    // header saying their stack was not taken.
    const long long limite = maintenant_ms() + 3000;
    alignas(8) char tampon[4096];
    for (;;) {
        // Reads the directory with the raw system call, since opendir allocates. Each call fills
        // the buffer with whole entries; 0 means the end and a negative value a failure.
        const long lu = ::syscall(SYS_getdents64, dossier, tampon, sizeof tampon);
        if (lu <= 0) break;
        for (long pos = 0; pos < lu;) {
            // struct linux_dirent64: inode (8 bytes), offset (8), record length (2), type (1), name.
            unsigned short longueur = 0;
            // The length sits after 8 + 8 bytes, hence offset 16, and the name after 2 + 1 more,
            // hence 19. `pos` moves on before the name is read, so each `continue` below goes to
            // the next entry, while `nom` still points into the buffer.
            std::memcpy(&longueur, tampon + pos + 16, sizeof longueur);
            const char* nom = tampon + pos + 19;
            if (longueur == 0) break;
            pos += longueur;
            pid_t tid = 0;
            // Keeps only names made of digits, which leaves out "." and "..". For "4312", `tid`
            // goes through 4, 43, 431 and 4312.
            bool nombre = nom[0] != '\0';
            for (const char* c = nom; *c != '\0'; ++c) {
                if (*c < '0' || *c > '9') {
                    nombre = false;
                    break;
                }
                tid = tid * 10 + (*c - '0');
            }
            if (!nombre || tid == moi) continue;
            if (maintenant_ms() > limite) {
                ecrire_entete_du_fil(fd, "\nFil ", tid, " : pile non relevée (délai dépassé)\n");
                continue;
            }
            // The order matters: clear the old answer, name the thread asked, then signal it.
            // Signalled earlier, the thread could find another number in `fil_appele` and write
            // nothing, or have its answer erased.
            fil_a_repondu.store(0);
            fil_appele.store(tid);
            // tgkill aims at one thread of this process; it fails when that thread has just ended,
            // and the next one is tried.
            if (::syscall(SYS_tgkill, ::getpid(), tid, signal_des_piles) != 0) continue;
            const long long fin = maintenant_ms() + 500;
            while (fil_a_repondu.load() == 0 && maintenant_ms() < fin) attendre_ms(1);
            if (fil_a_repondu.load() == 0) {
                // Withdraws the request, so that a thread whose handler starts after the delay
                // finds it is no longer asked and writes nothing into the section of another.
                fil_appele.store(0);
                ecrire_entete_du_fil(fd, "\nFil ", tid, " : pile non relevée (le fil ne répond pas)\n");
            }
        }
    }
    ::close(dossier);
}

void sur_signal_fatal(int sig, siginfo_t*, void*) {
    const int errno_avant = errno;
    struct sigaction defaut {};
    defaut.sa_handler = SIG_DFL;
    ::sigemptyset(&defaut.sa_mask);
    // The first thread to move `vidage` from 0 to 1 writes the dump. The value never goes back, as
    // the process does not outlive it.
    int attendu = 0;
    if (!vidage.compare_exchange_strong(attendu, 1)) {
        // Another thread is already writing the dump; the process ends with it.
        for (;;) ::pause();
    }
    ::sigaction(sig, &defaut, nullptr);
    // The default action is already restored at this point, so the same fault while dumping ends
    // the process instead of starting a second dump.
    const int fd = fd_plantages.load();
    if (fd >= 0) {
        const pid_t moi = static_cast<pid_t>(::syscall(SYS_gettid));
        ecrire_brut(fd, "\n=== Erreur fatale : signal ");
        ecrire_nombre(fd, sig);
        ecrire_brut(fd, " ");
        ecrire_brut(fd, nom_du_signal(sig));
        ecrire_brut(fd, ", processus ");
        ecrire_nombre(fd, ::getpid());
        ecrire_brut(fd, ", ");
        ecrire_date_utc(fd);
        ecrire_brut(fd, " ===\n");
        // The failing thread comes first: its stack is in the file before any time is spent
        // waiting for the others.
        ecrire_entete_du_fil(fd, "Fil courant ", moi, " (appel le plus récent en premier) :\n");
        ecrire_ma_pile(fd);
        ecrire_les_autres_fils(fd, moi);
        ecrire_brut(fd, "=== Fin du relevé ===\n");
    }
    errno = errno_avant;
    // Dies as the signal demands: the signal, blocked while this handler runs, is delivered as
    // soon as it returns (and a fault would strike again anyway).
    ::raise(sig);
}

void sur_signal_des_piles(int, siginfo_t*, void*) {
    // The interrupted thread resumes after this handler and may be about to read errno from its
    // own call, so it must find the value unchanged.
    const int errno_avant = errno;
    const pid_t moi = static_cast<pid_t>(::syscall(SYS_gettid));
    const int fd = fd_plantages.load();
    // The signal does nothing unless a dump is running, this very thread is the one asked and the
    // crash file is open.
    if (vidage.load() == 1 && fil_appele.load() == moi && fd >= 0) {
        ecrire_entete_du_fil(fd, "\nFil ", moi, " :\n");
        ecrire_ma_pile(fd);
        // Cleared before answering: once `fil_a_repondu` is 1, the dumping thread may store the
        // next thread's number here, and a late clearing would erase it.
        fil_appele.store(0);
        fil_a_repondu.store(1);
    }
    errno = errno_avant;
}

void poser_le_gestionnaire(int sig, void (*action)(int, siginfo_t*, void*)) {
    struct sigaction sa {};
    sa.sa_sigaction = action;
    // SA_ONSTACK runs the handler on the thread's alternate stack if it has one, the only room
    // left after a stack overflow. SA_RESTART lets many system calls cut by the stack signal
    // resume by themselves.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    ::sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
}

std::once_flag une_fois_les_signaux;
PileDeSecours* pile_du_fil_principal = nullptr;

void installer_les_signaux(int fd) {
    // The new descriptor is published before the old one is closed, so a crash between the two
    // still finds an open file. The handlers read the descriptor when they run and need no
    // reinstalling.
    const int ancien = fd_plantages.exchange(fd);
    if (ancien >= 0) ::close(ancien);
    std::call_once(une_fois_les_signaux, [] {
        void* cadres[4];
        ::backtrace(cadres, 4);  // loads the unwinder now, not inside a handler
        signal_des_piles = SIGRTMIN + 3;
        // An alternate stack belongs to one thread, so this one covers only the thread that makes
        // the first installation; the others need a `PileDeSecours` of their own.
        pile_du_fil_principal = new PileDeSecours();  // for the life of the process
        // Set before the fatal handlers, which send this signal to other threads: without a
        // handler, its default action would end the process in the middle of the dump.
        poser_le_gestionnaire(signal_des_piles, sur_signal_des_piles);
        for (int sig : SIGNAUX_FATALS) poser_le_gestionnaire(sig, sur_signal_fatal);
    });
}

// ---------------------------------------------------------------------------------------------
// Failures

std::mutex verrou_prevenir;
// Shared so that `crochet` can keep the function alive while calling it, even if another thread
// installs a new one meanwhile.
std::shared_ptr<const std::function<void(const QString&)>> prevenir_installe;

// Demangles, removes the template arguments, then keeps what follows the last "::":
// "journal::JournalIndisponible" gives "JournalIndisponible". Removing the arguments first
// matters: "std::vector<a::B>" must give "vector", not "B>". A name that cannot be demangled goes
// through the same steps as it is.
QString nom_court(const char* nom_mangle) {
    if (!nom_mangle) return {};
    int etat = 0;
    char* demele = abi::__cxa_demangle(nom_mangle, nullptr, nullptr, &etat);
    QString nom = QString::fromUtf8(etat == 0 && demele ? demele : nom_mangle);
    std::free(demele);
    // Without template arguments, then the last name of the path.
    QString sans_modele;
    int profondeur = 0;
    for (QChar c : nom) {
        if (c == QLatin1Char('<'))
            ++profondeur;
        else if (c == QLatin1Char('>'))
            --profondeur;
        else if (profondeur == 0)
            sans_modele += c;
    }
    const qsizetype dernier = sans_modele.lastIndexOf(QStringLiteral("::"));
    return dernier >= 0 ? sans_modele.mid(dernier + 2) : sans_modele;
}

QString cadre_lisible(const char* symbole) {
    // "binaire(_ZN5mangle+0x1c) [0x...]" with the mangled name spelt out.
    QString texte = QString::fromLocal8Bit(symbole);
    const char* ouvrante = std::strchr(symbole, '(');
    const char* plus = ouvrante ? std::strchr(ouvrante, '+') : nullptr;
    // There must be a name between the parenthesis and the plus sign: "binaire(+0x1c)" is returned
    // unchanged. So is a plain C name, which does not demangle.
    if (ouvrante && plus && plus > ouvrante + 1) {
        const std::string mangle(ouvrante + 1, plus);
        int etat = 0;
        char* demele = abi::__cxa_demangle(mangle.c_str(), nullptr, nullptr, &etat);
        if (etat == 0 && demele) {
            texte = QString::fromLocal8Bit(symbole, ouvrante - symbole + 1) + QString::fromUtf8(demele) +
                    QString::fromLocal8Bit(plus);
        }
        std::free(demele);
    }
    return texte;
}

// Leaves out the first `a_sauter` frames and numbers the rest from 0. It allocates, so it serves
// exceptions only; the signal handlers use `ecrire_ma_pile`.
QString pile_courante(int a_sauter) {
    void* cadres[64];
    const int n = ::backtrace(cadres, 64);
    char** symboles = ::backtrace_symbols(cadres, n);
    QString pile;
    for (int i = a_sauter; i < n; ++i) {
        pile += QStringLiteral("  #") + QString::number(i - a_sauter) + QLatin1Char(' ') +
                (symboles ? cadre_lisible(symboles[i]) : QStringLiteral("?")) + QLatin1Char('\n');
    }
    std::free(symboles);
    return pile;
}

QString description(const Defaut& d) {
    QString texte = (d.type.isEmpty() ? QStringLiteral("Erreur") : d.type) + QStringLiteral(" : ") + d.message;
    if (!d.lieu.isEmpty()) texte += QStringLiteral("\nLieu : ") + d.lieu;
    if (!d.pile.isEmpty()) {
        texte += QStringLiteral("\nPile (appel le plus récent en premier) :\n") + d.pile;
        if (texte.endsWith(QLatin1Char('\n'))) texte.chop(1);
    }
    return texte;
}

// A record with the failure being handled, when there is one, after its line.
void ecrire_avec_defaut(const QLoggingCategory& categorie, const QString& message, bool comme_erreur) {
    // Checked first because describing a failure means rethrowing it and walking the stack, wasted
    // work for a disabled category.
    if (!categorie.isCriticalEnabled()) return;
    QString texte = message;
    if (std::current_exception()) texte += QLatin1Char('\n') + description(defaut_en_cours(QString()));
    // Qt calls `gestionnaire` on this same thread before the next statement ends, so
    // `nom_du_niveau` sees the mark. It is thread-local, so a critical message from another thread
    // is not turned into ERROR.
    marque_erreur = comme_erreur;
    QMessageLogger().critical(categorie).nospace().noquote() << texte;
    marque_erreur = false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

QString dossier_du_journal(const QString& dossier) {
    return config::dossier_ou_donnees(dossier) + QLatin1Char('/') + DOSSIER_JOURNAL;
}

QString installer_le_journal(const QString& dossier) {
    const QString dossier_journal = dossier_du_journal(dossier);
    const QByteArray natif = QFile::encodeName(dossier_journal);
    // Only the parents are made with mkpath; the log folder itself comes from mkdir, which gives
    // it mode 0700 from the moment it exists.
    const QString parent = QFileInfo(dossier_journal).absolutePath();
    if (!QFileInfo(parent).isDir()) QDir().mkpath(parent);
    if (::mkdir(natif.constData(), 0700) != 0 && errno != EEXIST) {
        throw JournalIndisponible(
            QStringLiteral("Le dossier du journal « %1 » ne peut pas être créé : %2.")
                .arg(QDir::toNativeSeparators(dossier_journal), QString::fromLocal8Bit(std::strerror(errno))));
    }
    // EEXIST was accepted above, but an ordinary file of that name gives it too.
    if (!QFileInfo(dossier_journal).isDir()) {
        throw JournalIndisponible(QStringLiteral("« %1 » n'est pas un dossier : le journal ne peut pas y être écrit.")
                                      .arg(QDir::toNativeSeparators(dossier_journal)));
    }
    config::restreindre(dossier_journal, config::MODE_DOSSIER);

    const QString chemin = dossier_journal + QLatin1Char('/') + NOM_JOURNAL;
    // Opened before the current writer is touched: if this fails and throws, an earlier
    // installation goes on logging to its own file.
    const int fd = ouvrir_en_ajout(chemin);
    if (fd < 0) {
        throw JournalIndisponible(
            QStringLiteral("Le journal « %1 » ne peut pas être ouvert : %2.")
                .arg(QDir::toNativeSeparators(chemin), QString::fromLocal8Bit(std::strerror(errno))));
    }
    {
        std::lock_guard<std::mutex> garde(verrou_ecrivain);
        ecrivain = std::make_unique<Ecrivain>(chemin, fd);
    }
    std::call_once(une_fois_le_gestionnaire, [] {
        // Done once per process. A second installation would return our own handler as the
        // previous one, and passing a Qt message on would then call itself without end.
        filtre_precedent = QLoggingCategory::installFilter(filtre);
        gestionnaire_precedent = qInstallMessageHandler(gestionnaire);
    });
    config::restreindre(chemin, config::MODE_FICHIER);

    const QString plantages = dossier_journal + QLatin1Char('/') + NOM_PLANTAGES;
    const int fd_crash = ouvrir_en_ajout(plantages);
    if (fd_crash >= 0) {
        config::restreindre(plantages, config::MODE_FICHIER);
        installer_les_signaux(fd_crash);
    }
    return chemin;
}

void erreur(const QLoggingCategory& categorie, const QString& message) { ecrire_avec_defaut(categorie, message, true); }

void critique(const QLoggingCategory& categorie, const QString& message) {
    ecrire_avec_defaut(categorie, message, false);
}

Defaut defaut_en_cours(const QString& lieu) {
    Defaut d;
    d.lieu = lieu;
    // Outside a catch block there is nothing to describe, and the `throw;` below would end the
    // process.
    if (!std::current_exception()) return d;
    const std::type_info* type = abi::__cxa_current_exception_type();
    d.type = type ? nom_court(type->name()) : QString();
    try {
        // Rethrown on the spot to reach its text through its real type. A kind that is neither a
        // std::exception nor a C string leaves the message empty, while its type name is still
        // given.
        throw;
    } catch (const std::exception& e) {
        d.message = QString::fromUtf8(e.what());
    } catch (const char* texte) {
        d.message = QString::fromUtf8(texte);
    } catch (...) {
    }
    // The 2 skips the frames of `pile_courante` and of this function. By now the stack has been
    // unwound to the catch block, so it shows where the failure was caught, not where it was
    // thrown.
    d.pile = pile_courante(2);
    return d;
}

QString phrase_du_defaut(const QString& type, const QString& message) {
    const QString nom = type.isEmpty() ? QStringLiteral("Erreur") : type;
    const QString nettoye = valeurs::sans_blancs(message);
    QString detail;
    if (!nettoye.isEmpty()) {
        // Covers the other line and paragraph separators as well as newlines. From "Disque
        // plein\nerrno 28" only "Disque plein" is kept; with an empty message the parentheses hold
        // the type alone.
        static const QRegularExpression saut(
            QStringLiteral("[\\n\\r\\x0b\\x0c\\x1c\\x1d\\x1e\\x{85}\\x{2028}\\x{2029}]"));
        const qsizetype fin = nettoye.indexOf(saut);
        detail = valeurs::debut(fin < 0 ? nettoye : nettoye.left(fin), 160);
    }
    return QStringLiteral("Un défaut du poste est survenu (") + nom +
           (detail.isEmpty() ? QString() : QStringLiteral(" : ") + detail) +
           QStringLiteral("). Le programme continue et votre travail est gardé ; le détail est dans le journal "
                          "(Profil \u203A Ouvrir le journal).");
}

void installer_les_crochets(std::function<void(const QString&)> prevenir) {
    auto nouveau = std::make_shared<const std::function<void(const QString&)>>(std::move(prevenir));
    std::lock_guard<std::mutex> garde(verrou_prevenir);
    prevenir_installe = std::move(nouveau);
}

void crochet(const Defaut& defaut) noexcept {
    // Logging and telling the user have a try block each, so a failure in the first does not stop
    // the second. Nothing may escape: the function is noexcept, and an exception would end the
    // process.
    try {
        QMessageLogger().critical(mirevo_bureau()).nospace().noquote()
            << QStringLiteral("Exception non rattrapée\n") + description(defaut);
    } catch (...) {
    }
    try {
        std::shared_ptr<const std::function<void(const QString&)>> prevenir;
        {
            std::lock_guard<std::mutex> garde(verrou_prevenir);
            // Copied under the lock and called after it is released, so `prevenir` may take its
            // time or call `installer_les_crochets` without a deadlock.
            prevenir = prevenir_installe;
        }
        // Calling an empty std::function would throw, hence the second test.
        if (prevenir && *prevenir) (*prevenir)(phrase_du_defaut(defaut.type, defaut.message));
    } catch (...) {
    }
}

void crochet_des_fils(const Defaut& defaut) noexcept { crochet(defaut); }

MIREVO_RATTRAPE_LA_SORTIE_DU_FIL void executer_sous_garde(const QString& lieu, const std::function<void()>& corps) {
    try {
        corps();
    } catch (const abi::__forced_unwind&) {
        // This clause must come before `catch (...)`, which would also take the forced unwind; the
        // C library aborts the process when that one is not rethrown.
        throw;  // the thread ends itself quietly
    } catch (...) {
        crochet(defaut_en_cours(lieu));
    }
}

MIREVO_RATTRAPE_LA_SORTIE_DU_FIL void executer_le_fil(const QString& lieu, const std::function<void()>& corps) {
    // Declared outside the try block, so the alternate stack is still in place while the failure
    // is described and logged.
    PileDeSecours pile;
    try {
        corps();
    } catch (const abi::__forced_unwind&) {
        throw;
    } catch (...) {
        crochet_des_fils(defaut_en_cours(lieu));
    }
}

namespace {
constexpr size_t TAILLE_PILE_DE_SECOURS = 256 * 1024;
}

PileDeSecours::PileDeSecours() {
    if (::sigaltstack(nullptr, &ancienne_) != 0) return;
    // A large enough stack is kept, so a second object on the same thread does nothing. A smaller
    // one is replaced, and `ancienne_` remembers it for the destructor.
    if (!(ancienne_.ss_flags & SS_DISABLE) && ancienne_.ss_size >= TAILLE_PILE_DE_SECOURS) return;
    zone_ = std::malloc(TAILLE_PILE_DE_SECOURS);
    if (!zone_) return;
    stack_t pile{};
    pile.ss_sp = zone_;
    pile.ss_size = TAILLE_PILE_DE_SECOURS;
    // A null `zone_` tells the destructor that nothing was installed, so it is reset on failure.
    if (::sigaltstack(&pile, nullptr) != 0) {
        std::free(zone_);
        zone_ = nullptr;
    }
}

PileDeSecours::~PileDeSecours() {
    if (!zone_) return;
    // Must run on the thread that built the object, since sigaltstack acts on the caller. The
    // kernel is given the former stack, or none, before the memory is freed; the other way round,
    // a signal could run on freed memory.
    if (ancienne_.ss_flags & SS_DISABLE) {
        stack_t aucune{};
        aucune.ss_flags = SS_DISABLE;
        ::sigaltstack(&aucune, nullptr);
    } else {
        ::sigaltstack(&ancienne_, nullptr);
    }
    std::free(zone_);
}

void FilSurveille::demander_l_arret() {
    // The request comes before the waking, so that a wait that wakes and checks for an
    // interruption finds it already set.
    requestInterruption();
    reveiller();
}

void FilSurveille::run() {
    PileDeSecours pile;
    // `typeid(*this)` gives the derived class, so the place reads, for a class Releve named
    // "nuit", "corps du fil Releve « nuit »".
    QString lieu = QStringLiteral("corps du fil ") + nom_court(typeid(*this).name());
    if (!objectName().isEmpty()) lieu += QStringLiteral(" « ") + objectName() + QStringLiteral(" »");
    // The guard stops the exceptions, so `run` returns normally after a failure.
    executer_sous_garde(lieu, [this] { executer(); });
}

}  // namespace journal
