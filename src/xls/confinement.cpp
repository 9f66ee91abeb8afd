#include "xls/confinement.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/ioprio.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <linux/sockios.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define MIREVO_XLS_SOUS_ASAN 1
#endif

namespace confinement {

namespace {

#ifndef MIREVO_XLS_SOUS_ASAN
// What FreeXL may take for the declared used range of a damaged file (65,536 × 256 cells at most).
constexpr rlim_t MEMOIRE_MAX = rlim_t{2} << 30;
#endif

#if defined(__x86_64__)
constexpr std::uint32_t ARCHITECTURE = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t ARCHITECTURE = AUDIT_ARCH_AARCH64;
#endif

// The calls refused with EACCES: every way to reach a file or a socket by a name or an address.
const std::vector<long>& OUVERTURES() {
    static const std::vector<long> v{
#ifdef __NR_open
        __NR_open,
#endif
#ifdef __NR_creat
        __NR_creat,
#endif
        __NR_openat,
#ifdef __NR_openat2
        __NR_openat2,
#endif
        __NR_open_by_handle_at,
        __NR_socket,
        __NR_socketpair,
        __NR_connect,
        __NR_bind,
        __NR_listen,
        __NR_accept,
        __NR_accept4,
#ifdef __NR_mq_open
        __NR_mq_open,
#endif
        __NR_memfd_create,
#ifdef __NR_open_tree
        __NR_open_tree,
        __NR_move_mount,
        __NR_fsopen,
        __NR_fsmount,
        __NR_fspick,
#endif
    };
    return v;
}

// The calls refused with EPERM: other programs and processes, the file tree, the limits, the
// kernel's side doors (io_uring opens files of its own).
const std::vector<long>& AUTRES() {
    static const std::vector<long> v{
        __NR_execve,
        __NR_execveat,
#ifdef __NR_fork
        __NR_fork,
#endif
#ifdef __NR_vfork
        __NR_vfork,
#endif
        // Another process reached: traced, read or written, compared, moved or advised.
        __NR_ptrace,
        __NR_process_vm_readv,
        __NR_process_vm_writev,
        __NR_kcmp,
        __NR_get_robust_list,
        __NR_migrate_pages,
        __NR_move_pages,
#ifdef __NR_process_madvise
        __NR_process_madvise,
#endif
#ifdef __NR_process_mrelease
        __NR_process_mrelease,
#endif
        // A signal by a thread number alone (the process's own threads signal each other with
        // tgkill, below).
        __NR_tkill,
#ifdef __NR_pidfd_open
        __NR_pidfd_open,
        __NR_pidfd_send_signal,
#endif
#ifdef __NR_pidfd_getfd
        __NR_pidfd_getfd,
#endif
#ifdef __NR_mknod
        __NR_mknod,
#endif
        __NR_mknodat,
#ifdef __NR_mkdir
        __NR_mkdir,
        __NR_rmdir,
        __NR_unlink,
        __NR_rename,
        __NR_link,
        __NR_symlink,
        __NR_chmod,
        __NR_chown,
        __NR_lchown,
#endif
        __NR_mkdirat,
        __NR_unlinkat,
        __NR_renameat,
#ifdef __NR_renameat2
        __NR_renameat2,
#endif
        __NR_linkat,
        __NR_symlinkat,
        __NR_fchmodat,
        __NR_fchownat,
        __NR_truncate,
        __NR_mount,
        __NR_umount2,
        __NR_pivot_root,
        __NR_chroot,
        __NR_unshare,
        __NR_setns,
        __NR_setrlimit,
#ifdef __NR_io_uring_setup
        __NR_io_uring_setup,
        __NR_io_uring_enter,
        __NR_io_uring_register,
#endif
        __NR_userfaultfd,
        __NR_bpf,
        __NR_perf_event_open,
        __NR_init_module,
        __NR_finit_module,
        __NR_delete_module,
        __NR_kexec_load,
#ifdef __NR_kexec_file_load
        __NR_kexec_file_load,
#endif
        __NR_keyctl,
        __NR_add_key,
        __NR_request_key,
    // System V's shared memory, message queues and semaphores: objects of other processes
    // reached by a number or a key.
#ifdef __NR_ipc
        __NR_ipc,
#endif
        __NR_shmget,
        __NR_shmat,
        __NR_shmdt,
        __NR_shmctl,
        __NR_msgget,
        __NR_msgrcv,
        __NR_msgsnd,
        __NR_msgctl,
        __NR_semget,
#ifdef __NR_semop
        __NR_semop,
#endif
        __NR_semctl,
        __NR_semtimedop,
    };
    return v;
}

// The calls that signal the process their first argument names: let through for the process
// itself only (abort and raise signal it), refused for any other, for a process group and for
// every process (0 and -1 in kill).
const std::vector<long>& SIGNAUX() {
    static const std::vector<long> v{__NR_kill, __NR_tgkill, __NR_rt_sigqueueinfo, __NR_rt_tgsigqueueinfo};
    return v;
}

using Programme = std::vector<sock_filter>;

void instruction(Programme& p, std::uint16_t code, std::uint32_t k) { p.push_back(BPF_STMT(code, k)); }
void saut(Programme& p, std::uint16_t code, std::uint32_t k, std::uint8_t vrai, std::uint8_t faux) {
    p.push_back(BPF_JUMP(code, k, vrai, faux));
}

constexpr std::uint32_t NUMERO = offsetof(seccomp_data, nr);
constexpr std::uint32_t argument(int i, bool haut) {
    return static_cast<std::uint32_t>(offsetof(seccomp_data, args) + 8 * i + (haut ? 4 : 0));
}

// The flags that make an open write, create, truncate or append, or have the file signal its owner.
constexpr std::uint32_t ECRITURES = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND | O_ASYNC
#ifdef __O_TMPFILE
                                    | __O_TMPFILE
#endif
    ;

// An open whose flags (argument `rang`) ask for nothing but reading passes; the others are refused.
void lecture_seule(Programme& p, long numero, int rang, std::uint32_t refus) {
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(numero), 0, 4);
    instruction(p, BPF_LD | BPF_W | BPF_ABS, argument(rang, false));
    saut(p, BPF_JMP | BPF_JSET | BPF_K, ECRITURES, 0, 1);
    instruction(p, BPF_RET | BPF_K, refus);
    instruction(p, BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
}

// A call that names its target in its first argument passes when that is `soi`, the process's own
// number (the kernel reads only the low 32 bits of a process number), and is refused otherwise.
void vers_soi(Programme& p, long numero, std::uint32_t soi, std::uint32_t refus) {
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(numero), 0, 4);
    instruction(p, BPF_LD | BPF_W | BPF_ABS, argument(0, false));
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, soi, 0, 1);
    instruction(p, BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    instruction(p, BPF_RET | BPF_K, refus);
}

// A call that names a process passes when it names the process itself (0, or `soi`, its own number:
// the kernel reads only the low 32 bits of a process number) and is refused otherwise. With
// `genre`, the argument of that rank must also say that the number is a process's (not a group's
// nor a user's).
struct Genre {
    int rang;
    std::uint32_t valeur;
};
void pour_soi(Programme& p, long numero, const Genre* genre, int rang, std::uint32_t soi, std::uint32_t refus) {
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(numero), 0, genre ? 7 : 5);
    if (genre) {
        instruction(p, BPF_LD | BPF_W | BPF_ABS, argument(genre->rang, false));
        saut(p, BPF_JMP | BPF_JEQ | BPF_K, genre->valeur, 0, 3);
    }
    instruction(p, BPF_LD | BPF_W | BPF_ABS, argument(rang, false));
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, 0, 2, 0);
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, soi, 1, 0);
    instruction(p, BPF_RET | BPF_K, refus);
    instruction(p, BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
}

// The scheduling calls, each naming its process in its first argument.
const std::vector<long>& ORDONNANCEMENT() {
    static const std::vector<long> v{__NR_sched_setaffinity,  __NR_sched_getaffinity, __NR_sched_setscheduler,
                                     __NR_sched_getscheduler, __NR_sched_setparam,    __NR_sched_getparam,
                                     __NR_sched_setattr,      __NR_sched_getattr,     __NR_sched_rr_get_interval};
    return v;
}

// A descriptor made to signal a process when it is ready: its owner set (fcntl F_SETOWN,
// F_SETOWN_EX, ioctl FIOSETOWN, SIOCSPGRP), its signal chosen (F_SETSIG), or its signalling turned
// on (O_ASYNC through F_SETFL, ioctl FIOASYNC). Refused whatever the process named, the reader's
// own included: nothing it does needs it.
void sans_signal_de_descripteur(Programme& p, std::uint32_t refus) {
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, __NR_fcntl, 0, 9);
    instruction(p, BPF_LD | BPF_W | BPF_ABS, argument(1, false));
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, F_SETOWN, 5, 0);
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, F_SETOWN_EX, 4, 0);
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, F_SETSIG, 3, 0);
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, F_SETFL, 0, 3);
    instruction(p, BPF_LD | BPF_W | BPF_ABS, argument(2, false));
    saut(p, BPF_JMP | BPF_JSET | BPF_K, O_ASYNC, 0, 1);
    instruction(p, BPF_RET | BPF_K, refus);
    instruction(p, BPF_RET | BPF_K, SECCOMP_RET_ALLOW);

    saut(p, BPF_JMP | BPF_JEQ | BPF_K, __NR_ioctl, 0, 6);
    instruction(p, BPF_LD | BPF_W | BPF_ABS, argument(1, false));
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, FIOASYNC, 2, 0);
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, FIOSETOWN, 1, 0);
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, SIOCSPGRP, 0, 1);
    instruction(p, BPF_RET | BPF_K, refus);
    instruction(p, BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
}

// A terminal's input written to (ioctl TIOCSTI, a character pushed as if typed) or its console's
// selection pasted (TIOCLINUX): refused on any descriptor. Every other ioctl goes on to the next
// rules.
void sans_frappe_au_terminal(Programme& p, std::uint32_t refus) {
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, __NR_ioctl, 0, 5);
    instruction(p, BPF_LD | BPF_W | BPF_ABS, argument(1, false));
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, TIOCSTI, 2, 0);
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, TIOCLINUX, 1, 0);
    instruction(p, BPF_JMP | BPF_JA, 1);
    instruction(p, BPF_RET | BPF_K, refus);
    instruction(p, BPF_LD | BPF_W | BPF_ABS, NUMERO);
}

// The filter: another architecture's calls end the process; the calls above are refused (but a
// file opened for reading only while `lecture` holds); a new thread (clone with CLONE_THREAD) is
// let through but not a new process; prlimit may read the process's own limits but not set one; a
// signal, a priority, a scheduling or an input-output class reaches the process itself only; no
// descriptor signals a process; everything else passes.
Programme filtre(bool lecture) {
    const auto soi = static_cast<std::uint32_t>(::getpid());
    Programme p;
    const std::uint32_t refus_ouverture = SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA);
    const std::uint32_t refus = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);
    instruction(p, BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch));
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, ARCHITECTURE, 1, 0);
    instruction(p, BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS);
    instruction(p, BPF_LD | BPF_W | BPF_ABS, NUMERO);
#if defined(__x86_64__)
    // The x32 numbers of the same architecture.
    saut(p, BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 0, 1);
    instruction(p, BPF_RET | BPF_K, refus);
#endif
    if (lecture) {
#ifdef __NR_open
        lecture_seule(p, __NR_open, 1, refus_ouverture);
#endif
        lecture_seule(p, __NR_openat, 2, refus_ouverture);
    }
    for (const long n : OUVERTURES()) {
        saut(p, BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(n), 0, 1);
        instruction(p, BPF_RET | BPF_K, refus_ouverture);
    }
    for (const long n : AUTRES()) {
        saut(p, BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(n), 0, 1);
        instruction(p, BPF_RET | BPF_K, refus);
    }
    for (const long n : SIGNAUX()) vers_soi(p, n, soi, refus);
    sans_frappe_au_terminal(p, refus);
    sans_signal_de_descripteur(p, refus);
    for (const long n : ORDONNANCEMENT()) pour_soi(p, n, nullptr, 0, soi, refus);
    const Genre processus_prio{0, PRIO_PROCESS}, processus_io{0, IOPRIO_WHO_PROCESS};
    pour_soi(p, __NR_setpriority, &processus_prio, 1, soi, refus);
    pour_soi(p, __NR_getpriority, &processus_prio, 1, soi, refus);
    pour_soi(p, __NR_ioprio_set, &processus_io, 1, soi, refus);
    pour_soi(p, __NR_ioprio_get, &processus_io, 1, soi, refus);
#ifdef __NR_clone3
    // Its flags lie in memory the filter cannot read: refused as not there, so that a thread
    // falls back on clone.
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1);
    instruction(p, BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA));
#endif
    // clone: a thread only.
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 4);
    instruction(p, BPF_LD | BPF_W | BPF_ABS, argument(0, false));
    saut(p, BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 1, 0);
    instruction(p, BPF_RET | BPF_K, refus);
    instruction(p, BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    // prlimit64: the process's own limits, read only.
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, __NR_prlimit64, 0, 9);
    instruction(p, BPF_LD | BPF_W | BPF_ABS, argument(0, false));
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0);
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, soi, 0, 4);
    instruction(p, BPF_LD | BPF_W | BPF_ABS, argument(2, false));
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 2);
    instruction(p, BPF_LD | BPF_W | BPF_ABS, argument(2, true));
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0);
    instruction(p, BPF_RET | BPF_K, refus);
    instruction(p, BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    instruction(p, BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    return p;
}

// The entries of /dev that reach a terminal or memory shared with other processes: the
// controlling terminal, the pseudo-terminals and consoles, the POSIX shared memory and queues.
bool terminal_ou_partage(std::string_view nom) {
    for (const std::string_view n : {"shm", "mqueue", "tty", "pts", "ptmx", "console"})
        if (nom == n) return true;
    // tty1…, ttyS0…, vcs1…, vcsa1…
    return nom.starts_with("tty") || nom.starts_with("vcs");
}

// Files under /proc are the processes' own, and a terminal or shared memory reaches them as well:
// while files may still be opened for reading, the process's own files under /proc stay readable
// and no other's is, nor a terminal nor anything of /dev/shm (Landlock, where the kernel has it:
// reading is allowed beneath every folder of the root but /proc and /dev, beneath each entry of
// /dev but those of `terminal_ou_partage`, and beneath /proc/<its own number>).
void hors_des_autres_processus() {
    landlock_ruleset_attr regles{};
    regles.handled_access_fs = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
    const long ensemble = ::syscall(__NR_landlock_create_ruleset, &regles, sizeof regles, 0U);
    if (ensemble < 0) return;
    const auto permettre = [&](int dossier) {
        if (dossier < 0) return;
        struct stat e {};
        landlock_path_beneath_attr sous{};
        // A file (not a folder) takes the right to be read only.
        sous.allowed_access =
            ::fstat(dossier, &e) == 0 && !S_ISDIR(e.st_mode) ? LANDLOCK_ACCESS_FS_READ_FILE : regles.handled_access_fs;
        sous.parent_fd = dossier;
        ::syscall(__NR_landlock_add_rule, ensemble, LANDLOCK_RULE_PATH_BENEATH, &sous, 0U);
        ::close(dossier);
    };
    // The entries of /dev are taken as they are, never followed: /dev/stderr would lead to a terminal.
    const auto chaque_entree = [&](const char* chemin, int suivre, const auto& exclue) {
        if (DIR* d = ::opendir(chemin)) {
            while (const dirent* e = ::readdir(d)) {
                const std::string_view nom = e->d_name;
                if (nom == "." || nom == ".." || exclue(nom)) continue;
                permettre(::openat(::dirfd(d), e->d_name, O_PATH | suivre | O_CLOEXEC));
            }
            ::closedir(d);
        }
    };
    chaque_entree("/", 0, [](std::string_view nom) { return nom == "proc" || nom == "dev"; });
    chaque_entree("/dev", O_NOFOLLOW, terminal_ou_partage);
    permettre(::open("/proc/self", O_PATH | O_CLOEXEC | O_DIRECTORY));
    ::syscall(__NR_landlock_restrict_self, ensemble, 0U);
    ::close(static_cast<int>(ensemble));
}

bool installer(bool lecture) {
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    if (lecture) hors_des_autres_processus();
    Programme p = filtre(lecture);
    const sock_fprog programme{static_cast<unsigned short>(p.size()), p.data()};
    return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &programme, 0, 0) == 0;
}

}  // namespace

void plafonner() {
    const rlimit temps{rlim_t{SECONDES_MAX}, rlim_t{SECONDES_MAX} + 1};
    setrlimit(RLIMIT_CPU, &temps);
    const rlimit rien{0, 0};
    setrlimit(RLIMIT_CORE, &rien);
#ifndef MIREVO_XLS_SOUS_ASAN
    const rlimit memoire{MEMOIRE_MAX, MEMOIRE_MAX};
    setrlimit(RLIMIT_AS, &memoire);
#endif
}

void fermer_les_heritages() {
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, 3U, ~0U, 0U) == 0) return;
#endif
    // An older kernel: each descriptor the limit allows, one by one.
    rlimit limite{};
    const long haut = getrlimit(RLIMIT_NOFILE, &limite) == 0 && limite.rlim_cur != RLIM_INFINITY
                          ? static_cast<long>(std::min<rlim_t>(limite.rlim_cur, rlim_t{1} << 20))
                          : 65536L;
    for (long fd = 3; fd < haut; ++fd) ::close(static_cast<int>(fd));
}

void a_part() {
    if (::setsid() >= 0) return;
    // Already a group's leader (started so by a shell): the terminal left by this process alone.
    const int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) return;
    ::ioctl(terminal, TIOCNOTTY);
    ::close(terminal);
}

bool enfermer() { return installer(true); }

bool resserrer() {
    if (installer(false)) return true;
    // No filter in this kernel: no descriptor beyond those already open.
    const rlimit aucun{0, 0};
    setrlimit(RLIMIT_NOFILE, &aucun);
    return false;
}

}  // namespace confinement
