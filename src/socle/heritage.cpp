#include "socle/heritage.h"

#include <QProcess>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#if __has_include(<linux/close_range.h>)
#include <linux/close_range.h>
#endif

namespace heritage {

namespace {

// Run in the child between its fork and its exec, where only plain system calls are safe. The
// descriptors are marked, not closed: Qt's own pipe that reports a failed start closes at the
// exec as it should.
void marquer_les_heritages() {
#if defined(SYS_close_range) && defined(CLOSE_RANGE_CLOEXEC)
    if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
    // An older kernel: each descriptor the limit allows, one by one.
    rlimit limite{};
    const long haut = ::getrlimit(RLIMIT_NOFILE, &limite) == 0 && limite.rlim_cur != RLIM_INFINITY &&
                              limite.rlim_cur < (rlim_t{1} << 20)
                          ? static_cast<long>(limite.rlim_cur)
                          : 1L << 20;
    for (long fd = 3; fd < haut; ++fd) ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
}

}  // namespace

void rien_que_ses_canaux(QProcess& processus) {
#ifdef Q_OS_UNIX
    processus.setChildProcessModifier([] { marquer_les_heritages(); });
#else
    (void)processus;
#endif
}

void a_part(QProcess& processus) {
#ifdef Q_OS_UNIX
    // Forked by Qt, the child leads no group yet: setsid makes it a session of its own, which has
    // no terminal until it opens one.
    processus.setChildProcessModifier([] {
        ::setsid();
        marquer_les_heritages();
    });
#else
    (void)processus;
#endif
}

}  // namespace heritage
