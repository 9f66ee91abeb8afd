#include "xls/confinement.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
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

// The flags that make an open write, create, truncate or append.
constexpr std::uint32_t ECRITURES = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND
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

// The filter: another architecture's calls end the process; the calls above are refused (but a
// file opened for reading only while `lecture` holds); a new thread (clone with CLONE_THREAD) is
// let through but not a new process; prlimit may read a limit but not set one; a signal reaches
// the process itself only; everything else passes.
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
    // prlimit64: no new limit.
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, __NR_prlimit64, 0, 6);
    instruction(p, BPF_LD | BPF_W | BPF_ABS, argument(2, false));
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 2);
    instruction(p, BPF_LD | BPF_W | BPF_ABS, argument(2, true));
    saut(p, BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0);
    instruction(p, BPF_RET | BPF_K, refus);
    instruction(p, BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    instruction(p, BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    return p;
}

bool installer(bool lecture) {
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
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

bool enfermer() { return installer(true); }

bool resserrer() {
    if (installer(false)) return true;
    // No filter in this kernel: no descriptor beyond those already open.
    const rlimit aucun{0, 0};
    setrlimit(RLIMIT_NOFILE, &aucun);
    return false;
}

}  // namespace confinement
