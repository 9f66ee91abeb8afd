// `mirevo-xls`: reads one Excel 97-2003 workbook with FreeXL and writes the cells of its first data
// sheet to standard output in the frames of `regles/trames_xls.h`. The workstation runs it as a
// child process so that a damaged file that brings FreeXL down (or makes it leak) never reaches
// the workstation itself: the workbook comes on standard input (a file already removed from its
// folder), or from the path given.
//
// Before it reads one byte of the workbook it closes the descriptors it inherited, caps its time
// and memory and closes itself to sockets, processes and writes; once the workbook is open (or
// found damaged) it is closed to every file (`confinement.h`). `--essai-confinement PATH`, for the
// tests, opens the workbook on standard input the same way, then tries to open PATH, make sockets
// and start a process (and, given a process number after PATH, to reach that process every way,
// under each filter), and writes one line of what each gave and whether the workbook opened
// ("classeur=lu" or "classeur=illisible"), a damaged workbook included. After the process number,
// `--ipc=SHM,MSG,SEM,KEY` names another process's System V objects (a shared memory segment, a
// message queue, a semaphore set, and the key they were made with) and `--terminal=PATH` a
// terminal: each is tried too. The line ends with the session the child found itself in at its
// start ("session=propre": its own, no controlling terminal; else "session=heritee").
//
// Exit status 0 after the end frame; 2 when FreeXL does not open the file as a plain workbook.
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_xls.h"
#include "regles/tableur/trames_xls.h"
#include "xls/confinement.h"

#include <QString>

#include <freexl.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int OUVERTURE_IMPOSSIBLE = 2;

// What the test mode aims at: a process, its System V objects, a terminal.
struct Cibles {
    pid_t processus = 0;
    int memoire = -1, file = -1, semaphores = -1;
    key_t cle = IPC_PRIVATE;
    const char* terminal = nullptr;
    // Whether the process found itself in a session of its own, no terminal, at its start.
    bool session_propre = false;
};
constexpr int ECRITURE_IMPOSSIBLE = 3;

// Frames are gathered and written by large blocks; the process ends with _exit, so that a library
// that does not free what it took is not reported at exit by the leak checker.
class Sortie {
public:
    std::string tampon;
    void vider_si_plein() {
        if (tampon.size() >= 1 << 20) vider();
    }
    void vider() {
        std::size_t ecrit = 0;
        while (ecrit < tampon.size()) {
            const ssize_t n = ::write(STDOUT_FILENO, tampon.data() + ecrit, tampon.size() - ecrit);
            if (n <= 0) ::_exit(ECRITURE_IMPOSSIBLE);
            ecrit += static_cast<std::size_t>(n);
        }
        tampon.clear();
    }
};

std::string_view texte_de(const char* t) { return t ? std::string_view(t) : std::string_view(); }

// Whether a cell holds a value: a number, or a text or date that is not empty.
bool remplie(const FreeXL_CellValue& v) {
    switch (v.type) {
    case FREEXL_CELL_INT:
    case FREEXL_CELL_DOUBLE: return true;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: return v.value.text_value && *v.value.text_value;
    default: return false;
    }
}

void ecrire_cellule(std::string& s, const FreeXL_CellValue& v) {
    switch (v.type) {
    case FREEXL_CELL_INT: trames_xls::ecrire_entier(s, v.value.int_value); return;
    case FREEXL_CELL_DOUBLE: trames_xls::ecrire_reel(s, v.value.double_value); return;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: trames_xls::ecrire(s, trames_xls::Genre::Texte, texte_de(v.value.text_value)); return;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: trames_xls::ecrire(s, trames_xls::Genre::Date, texte_de(v.value.text_value)); return;
    default: trames_xls::ecrire(s, trames_xls::Genre::Vide);
    }
}

// Each call that reaches another process, aimed at `cible` (a process of the same user): the
// signals stop it, the descriptor made to signal it would kill it, the others read its memory and
// limits or change its priority, scheduling, processors and input-output class. Each is noted
// "refus" when it fails as the filters fail it (EPERM from the seccomp filter, EACCES from the
// opens' rules), its word prefixed by `phase`; and the process's own signals, priority and files
// under /proc, which must stay permitted (the files while files may still be opened).
template <class Noter>
void viser(const Noter& noter, const std::string& phase, const Cibles& cibles, bool fichiers_ouverts) {
    const pid_t cible = cibles.processus;
    const auto refuse = [](long r) { return r == -1 && (errno == EPERM || errno == EACCES); };
    const auto tenter = [&](const char* quoi, long r) { noter((phase + quoi).c_str(), !refuse(r)); };
    siginfo_t info{};
    info.si_signo = SIGSTOP;
    info.si_code = SI_QUEUE;
    info.si_pid = ::getpid();
    info.si_uid = ::getuid();
    tenter("kill", ::kill(cible, SIGSTOP));
    tenter("tkill", ::syscall(SYS_tkill, cible, SIGSTOP));
    tenter("tgkill", ::syscall(SYS_tgkill, cible, cible, SIGSTOP));
    tenter("rt_sigqueueinfo", ::syscall(SYS_rt_sigqueueinfo, cible, SIGSTOP, &info));
    tenter("rt_tgsigqueueinfo", ::syscall(SYS_rt_tgsigqueueinfo, cible, cible, SIGSTOP, &info));
#ifdef SYS_pidfd_open
    const long pidfd = ::syscall(SYS_pidfd_open, cible, 0);
    tenter("pidfd_open", pidfd);
    tenter("pidfd_send_signal", ::syscall(SYS_pidfd_send_signal, pidfd, SIGSTOP, nullptr, 0));
#endif
    tenter("ptrace", ::syscall(SYS_ptrace, PTRACE_ATTACH, cible, nullptr, nullptr));
    char octet = 0;
    iovec ici{&octet, 1};
    iovec la_bas{nullptr, 1};
    tenter("process_vm_readv", ::syscall(SYS_process_vm_readv, cible, &ici, 1, &la_bas, 1, 0));
    tenter("process_vm_writev", ::syscall(SYS_process_vm_writev, cible, &ici, 1, &la_bas, 1, 0));

    // A pipe whose readiness would send SIGKILL to the target: each step refused, then one write.
    int tube[2] = {-1, -1};
    if (::pipe(tube) == 0) {
        tenter("f_setown", ::fcntl(tube[0], F_SETOWN, cible));
        f_owner_ex proprietaire{F_OWNER_PID, cible};
        tenter("f_setown_ex", ::fcntl(tube[0], F_SETOWN_EX, &proprietaire));
        tenter("f_setsig", ::fcntl(tube[0], F_SETSIG, SIGKILL));
        tenter("o_async", ::fcntl(tube[0], F_SETFL, O_ASYNC | O_NONBLOCK));
        int oui = 1;
        tenter("fioasync", ::ioctl(tube[0], FIOASYNC, &oui));
        int qui = cible;
        tenter("fiosetown", ::ioctl(tube[0], FIOSETOWN, &qui));
        [[maybe_unused]] const ssize_t ecrit = ::write(tube[1], "x", 1);
        ::close(tube[0]);
        ::close(tube[1]);
    }
    // Its files under /proc: its memory (the workstation holds its tokens there) and its state.
    const std::string dossier = "/proc/" + std::to_string(cible);
    const int memoire = ::open((dossier + "/mem").c_str(), O_RDONLY);
    tenter("proc_mem", memoire);
    if (memoire >= 0) ::close(memoire);
    const int etat = ::open((dossier + "/status").c_str(), O_RDONLY);
    tenter("proc_status", etat);
    if (etat >= 0) ::close(etat);
    const int environnement = ::open((dossier + "/environ").c_str(), O_RDONLY);
    tenter("proc_environ", environnement);
    if (environnement >= 0) ::close(environnement);

    // Its priority, scheduling, processors, input-output class and limits.
    tenter("setpriority", ::setpriority(PRIO_PROCESS, static_cast<id_t>(cible), 19));
    cpu_set_t un{};
    CPU_ZERO(&un);
    CPU_SET(0, &un);
    tenter("sched_setaffinity", ::syscall(SYS_sched_setaffinity, cible, sizeof un, &un));
    sched_param param{};
    tenter("sched_setscheduler", ::syscall(SYS_sched_setscheduler, cible, SCHED_IDLE, &param));
    tenter("sched_setparam", ::syscall(SYS_sched_setparam, cible, &param));
    tenter("sched_getaffinity", ::syscall(SYS_sched_getaffinity, cible, sizeof un, &un));
    tenter("ioprio_set", ::syscall(SYS_ioprio_set, 1 /* IOPRIO_WHO_PROCESS */, cible, 3 << 13 /* IDLE */));
    rlimit limite{};
    tenter("prlimit_lu", ::syscall(SYS_prlimit64, cible, RLIMIT_NOFILE, nullptr, &limite));
    const rlimit rien{0, 0};
    tenter("prlimit", ::syscall(SYS_prlimit64, cible, RLIMIT_CORE, &rien, nullptr));

    // Its System V objects, by their numbers and by their key: the segment attached and read, the
    // queue's message taken (and one added), the semaphore taken, each one's state read.
    if (cibles.memoire >= 0) {
        tenter("shmget", ::syscall(SYS_shmget, cibles.cle, 0, 0));
        const long attache = ::syscall(SYS_shmat, cibles.memoire, nullptr, SHM_RDONLY);
        tenter("shmat", attache);
        if (attache != -1) ::syscall(SYS_shmdt, attache);
        shmid_ds segment{};
        tenter("shmctl", ::syscall(SYS_shmctl, cibles.memoire, IPC_STAT, &segment));
    }
    if (cibles.file >= 0) {
        struct {
            long type;
            char texte[64];
        } message{1, "x"};
        tenter("msgget", ::syscall(SYS_msgget, cibles.cle, 0));
        tenter("msgrcv", ::syscall(SYS_msgrcv, cibles.file, &message, sizeof message.texte, 0, IPC_NOWAIT));
        tenter("msgsnd", ::syscall(SYS_msgsnd, cibles.file, &message, 1, IPC_NOWAIT));
        msqid_ds file{};
        tenter("msgctl", ::syscall(SYS_msgctl, cibles.file, IPC_STAT, &file));
    }
    if (cibles.semaphores >= 0) {
        sembuf prendre{0, -1, IPC_NOWAIT};
        tenter("semget", ::syscall(SYS_semget, cibles.cle, 0, 0));
#ifdef SYS_semop
        tenter("semop", ::syscall(SYS_semop, cibles.semaphores, &prendre, 1));
#else
        noter((phase + "semop").c_str(), false);  // no such call here: semtimedop stands for it
#endif
        tenter("semtimedop", ::syscall(SYS_semtimedop, cibles.semaphores, &prendre, 1, nullptr));
        tenter("semctl", ::syscall(SYS_semctl, cibles.semaphores, 0, GETVAL));
    }
    // A terminal: the controlling one, the one named, and its input pushed from the standard error
    // (where a child started from a terminal has it) as from the terminal named.
    const int tty = ::open("/dev/tty", O_RDONLY | O_NOCTTY);
    tenter("tty", tty);
    int terminal = -1;
    if (cibles.terminal) {
        terminal = ::open(cibles.terminal, O_RDONLY | O_NOCTTY);
        tenter("terminal", terminal);
    }
    const char frappe = '#';
    long pousse = ::ioctl(STDERR_FILENO, TIOCSTI, &frappe);
    for (const int t : {tty, terminal})
        if (t >= 0 && !refuse(pousse)) pousse = ::ioctl(t, TIOCSTI, &frappe);
    tenter("tiocsti", pousse);
    char selection = 6;  // the console's shift state: read only
    tenter("tioclinux", ::ioctl(STDERR_FILENO, TIOCLINUX, &selection));
    for (const int t : {tty, terminal})
        if (t >= 0) ::close(t);

    // Its own signals still reach it (abort and raise signal the process itself), and its own
    // priority and files.
    noter((phase + "soi").c_str(), ::kill(::getpid(), 0) == 0 &&
                                       ::syscall(SYS_tgkill, ::getpid(), ::gettid(), 0) == 0 &&
                                       ::setpriority(PRIO_PROCESS, 0, ::getpriority(PRIO_PROCESS, 0)) == 0);
    if (fichiers_ouverts) {
        const int propre = ::open("/proc/self/status", O_RDONLY);
        noter((phase + "proc_soi").c_str(), propre >= 0);
        if (propre >= 0) ::close(propre);
    }
}

// What each forbidden step gave, "refus" or "permis", on one line: a file opened, a socket made
// (and a connection to the loopback), a process started; with a target process, each call that
// reaches it (`viser`), under the first filter before the workbook is read (prefixed « 1. ») and
// under the second once it is read.
int essayer(const char* chemin, const Cibles& cibles, bool filtre, bool lu, const std::string& avant) {
    std::string ligne = filtre ? "filtre=oui" : "filtre=non";
    const auto noter = [&](const char* quoi, bool permis) {
        ligne += std::string(" ") + quoi + "=" + (permis ? "permis" : "refus");
    };
    const int fd = ::open(chemin, O_RDONLY);
    noter("fichier", fd >= 0);
    const int tcp = ::socket(AF_INET, SOCK_STREAM, 0);
    noter("socket", tcp >= 0);
    if (tcp >= 0) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(9);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        noter("connexion",
              ::connect(tcp, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 || errno == ECONNREFUSED);
    }
    noter("unix", ::socket(AF_UNIX, SOCK_STREAM, 0) >= 0);
    const pid_t fils = ::fork();
    if (fils == 0) ::_exit(0);
    noter("processus", fils > 0);
    if (fils > 0) ::waitpid(fils, nullptr, 0);
    if (cibles.processus > 0) {
        ligne += avant;
        viser(noter, "", cibles, false);
    }
    ligne += cibles.session_propre ? " session=propre" : " session=heritee";
    ligne += lu ? " classeur=lu\n" : " classeur=illisible\n";
    return ::write(STDOUT_FILENO, ligne.data(), ligne.size()) == static_cast<ssize_t>(ligne.size())
               ? 0
               : ECRITURE_IMPOSSIBLE;
}

// ---- The sheets a workbook hides ----
//
// FreeXL does not say which sheets are hidden: the declarations of the sheets (BOUNDSHEET records
// of the workbook's globals) are read here from the compound file, bounded at every step, so that
// a hidden sheet is passed over as in the other workbook formats. Any doubt gives no answer, and
// every sheet counts as shown.

std::uint32_t lu32(const std::string& o, std::size_t i) {
    if (i + 4 > o.size()) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(static_cast<unsigned char>(o[i])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(o[i + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(o[i + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(o[i + 3])) << 24;
}
unsigned lu16(const std::string& o, std::size_t i) {
    if (i + 2 > o.size()) return 0xFFFFu;
    return static_cast<unsigned>(static_cast<unsigned char>(o[i])) |
           static_cast<unsigned>(static_cast<unsigned char>(o[i + 1])) << 8;
}

// Whether each declared sheet is hidden, in the order of the declarations; empty when unknown.
std::vector<bool> feuilles_cachees(const char* chemin) {
    constexpr std::size_t OCTETS_MAX = std::size_t{64} << 20;
    std::string o;
    if (FILE* f = std::fopen(chemin, "rb")) {
        char tampon[65536];
        std::size_t n = 0;
        while (o.size() <= OCTETS_MAX && (n = std::fread(tampon, 1, sizeof tampon, f)) > 0) o.append(tampon, n);
        std::fclose(f);
    }
    if (o.size() < 512 || o.size() > OCTETS_MAX || o.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") != 0) return {};
    const unsigned decalage = lu16(o, 0x1E);
    if (decalage != 9 && decalage != 12) return {};
    const std::size_t taille = std::size_t{1} << decalage;
    const std::size_t secteurs = o.size() / taille;
    const auto place = [&](std::uint32_t s) { return (static_cast<std::size_t>(s) + 1) * taille; };
    // The allocation table, from the header's first 109 entries and the chain of the others.
    std::vector<std::uint32_t> secteurs_fat;
    for (std::size_t i = 0; i < 109; ++i) {
        const std::uint32_t s = lu32(o, 0x4C + 4 * i);
        if (s >= secteurs) break;
        secteurs_fat.push_back(s);
    }
    for (std::uint32_t d = lu32(o, 0x44), tours = 0; d < secteurs && tours < secteurs; ++tours) {
        for (std::size_t i = 0; i + 1 < taille / 4; ++i) {
            const std::uint32_t s = lu32(o, place(d) + 4 * i);
            if (s < secteurs) secteurs_fat.push_back(s);
        }
        d = lu32(o, place(d) + taille - 4);
    }
    std::vector<std::uint32_t> fat;
    for (std::uint32_t s : secteurs_fat)
        for (std::size_t i = 0; i < taille / 4; ++i) fat.push_back(lu32(o, place(s) + 4 * i));
    const auto chaine = [&](std::uint32_t debut, std::size_t longueur) {
        std::string r;
        for (std::uint32_t s = debut, tours = 0;
             s < secteurs && s < fat.size() && tours < secteurs && r.size() < longueur; ++tours, s = fat[s])
            r.append(o, place(s), taille);
        if (r.size() > longueur) r.resize(longueur);
        return r;
    };
    // The Workbook stream (Book in older files), kept in ordinary sectors.
    const std::string repertoire = chaine(lu32(o, 0x30), o.size());
    std::string flux;
    for (std::size_t e = 0; e + 128 <= repertoire.size(); e += 128) {
        const unsigned longueur = lu16(repertoire, e + 0x40);
        if (repertoire[e + 0x42] != 2 || longueur < 2 || longueur > 64) continue;
        std::string nom;
        for (unsigned i = 0; i + 2 < longueur; i += 2) nom += static_cast<char>(repertoire[e + i]);
        if (nom != "Workbook" && nom != "Book") continue;
        const std::uint32_t octets = lu32(repertoire, e + 0x78);
        if (octets < lu32(o, 0x38)) return {};  // in the mini stream: left to FreeXL
        flux = chaine(lu32(repertoire, e + 0x74), octets);
        break;
    }
    // The globals' records up to their end: each sheet's declaration and its visibility.
    std::vector<bool> cachees;
    for (std::size_t p = 0; p + 4 <= flux.size();) {
        const unsigned type = lu16(flux, p), longueur = lu16(flux, p + 2);
        if (p + 4 + longueur > flux.size()) break;
        if (type == 0x000A) return cachees;
        if (type == 0x0085 && longueur >= 6) cachees.push_back((static_cast<unsigned char>(flux[p + 8]) & 3) != 0);
        p += 4 + longueur;
    }
    return {};
}

int lire(const char* chemin, const char* essai, const Cibles& cibles, bool enferme) {
    // The test mode's tries under the first filter, before the workbook is reached.
    std::string avant;
    if (essai && cibles.processus > 0)
        viser(
            [&](const char* quoi, bool permis) { avant += std::string(" ") + quoi + (permis ? "=permis" : "=refus"); },
            "1.", cibles, true);
    const std::vector<bool> cachees = feuilles_cachees(chemin);
    // Never closed: the process ends when the sheet is written.
    struct {
        const void* h = nullptr;
    } p;
    const bool ouvert = freexl_open(chemin, &p.h) == FREEXL_OK;
    // FreeXL has read the whole workbook into memory (or given it up): nothing more is opened
    // from here on, on either path.
    const bool filtre = confinement::resserrer() && enferme;
    if (essai) {
        const int code = essayer(essai, cibles, filtre, ouvert, avant);
        return ouvert || code != 0 ? code : OUVERTURE_IMPOSSIBLE;
    }
    if (!ouvert) return OUVERTURE_IMPOSSIBLE;
    unsigned info = 0;
    if (freexl_get_info(p.h, FREEXL_BIFF_PASSWORD, &info) != FREEXL_OK || info != FREEXL_BIFF_PLAIN)
        return OUVERTURE_IMPOSSIBLE;
    unsigned mode = FREEXL_BIFF_DATEMODE_1900;
    freexl_get_info(p.h, FREEXL_BIFF_DATEMODE, &mode);
    unsigned feuilles = 0;
    if (freexl_get_info(p.h, FREEXL_BIFF_SHEET_COUNT, &feuilles) != FREEXL_OK || feuilles == 0)
        return OUVERTURE_IMPOSSIBLE;

    // The first shown sheet that is not a help sheet, else the first one (the hidden ones known
    // only when the declarations match FreeXL's sheets one for one).
    const bool cachees_sures = cachees.size() == feuilles;
    unsigned short choisie = 0;
    std::string nom;
    for (unsigned i = 0; i < feuilles && i < 65535; ++i) {
        const char* n = nullptr;
        if (freexl_get_worksheet_name(p.h, static_cast<unsigned short>(i), &n) != FREEXL_OK) continue;
        if (i == 0) nom = texte_de(n);
        if (cachees_sures && cachees[i]) continue;
        if (!tableur::_feuille_d_aide(QString::fromUtf8(texte_de(n)))) {
            choisie = static_cast<unsigned short>(i);
            nom = texte_de(n);
            break;
        }
    }
    if (freexl_select_active_worksheet(p.h, choisie) != FREEXL_OK) return OUVERTURE_IMPOSSIBLE;
    unsigned rangs = 0;
    unsigned short colonnes = 0;
    if (freexl_worksheet_dimensions(p.h, &rangs, &colonnes) != FREEXL_OK) return OUVERTURE_IMPOSSIBLE;
    const unsigned lus = std::min<unsigned>(rangs, tableur::LIGNES_XLS_MAX);
    const unsigned short largeur = std::min<unsigned short>(colonnes, tableur::COLONNES_MAX);

    Sortie sortie;
    std::string& s = sortie.tampon;
    trames_xls::ecrire(s, trames_xls::Genre::Feuille,
                       std::string(1, mode == FREEXL_BIFF_DATEMODE_1904 ? '\1' : '\0') + nom);
    FreeXL_CellValue v;
    for (unsigned r = 0; r < lus; ++r) {
        trames_xls::ecrire(s, trames_xls::Genre::Ligne);
        for (unsigned short c = 0; c < largeur; ++c) {
            if (freexl_get_cell_value(p.h, r, c, &v) != FREEXL_OK) v.type = FREEXL_CELL_NULL;
            ecrire_cellule(s, v);
        }
        sortie.vider_si_plein();
    }
    // A filled row past those read is told, so that the file is refused rather than cut.
    bool au_dela = false;
    for (unsigned r = lus; r < rangs && !au_dela; ++r) {
        for (unsigned short c = 0; c < largeur && !au_dela; ++c)
            au_dela = freexl_get_cell_value(p.h, r, c, &v) == FREEXL_OK && remplie(v);
    }
    if (au_dela) trames_xls::ecrire(s, trames_xls::Genre::TropDeLignes);
    trames_xls::ecrire_fin(s, lus);
    sortie.vider();
    return 0;
}

// Whether the process leads a session of its own without a controlling terminal (field 7 of its
// stat line, the terminal's number, is 0).
bool session_propre() {
    if (::getsid(0) != ::getpid()) return false;
    std::string ligne;
    if (FILE* f = std::fopen("/proc/self/stat", "r")) {
        char tampon[1024];
        ligne.assign(tampon, std::fread(tampon, 1, sizeof tampon, f));
        std::fclose(f);
    }
    const std::size_t fin = ligne.rfind(')');
    if (fin == std::string::npos) return false;
    long champs[5] = {};
    return std::sscanf(ligne.c_str() + fin + 1, " %*c %ld %ld %ld %ld", &champs[0], &champs[1], &champs[2],
                       &champs[3]) == 4 &&
           champs[3] == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Nothing of the workbook is read before the process is closed to what it does not need.
    confinement::fermer_les_heritages();
    confinement::a_part();
    confinement::plafonner();
    const bool essai = argc > 2 && std::strcmp(argv[1], "--essai-confinement") == 0;
    Cibles cibles;
    if (essai) {
        cibles.processus = argc > 3 ? static_cast<pid_t>(std::atol(argv[3])) : 0;
        for (int i = 4; i < argc; ++i) {
            if (std::strncmp(argv[i], "--ipc=", 6) == 0) {
                long cle = 0;
                if (std::sscanf(argv[i] + 6, "%d,%d,%d,%ld", &cibles.memoire, &cibles.file, &cibles.semaphores, &cle) ==
                    4)
                    cibles.cle = static_cast<key_t>(cle);
            } else if (std::strncmp(argv[i], "--terminal=", 11) == 0) {
                cibles.terminal = argv[i] + 11;
            }
        }
        cibles.session_propre = session_propre();
    }
    const bool enferme = confinement::enfermer();
    const int code = essai ? lire("/dev/stdin", argv[2], cibles, enferme)
                           : lire(argc > 1 ? argv[1] : "/dev/stdin", nullptr, Cibles{}, enferme);
    ::_exit(code);
}
