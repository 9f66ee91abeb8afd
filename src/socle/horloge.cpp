/*
 * Backs the clock interface with Qt: wall time from the system, monotonic time from a process-wide
 * timer, waiting by blocking the calling thread.
 */
#include "socle/horloge.h"

#include <QElapsedTimer>
#include <QThread>

namespace horloge {

qint64 Horloge::epoque_ms() const { return QDateTime::currentMSecsSinceEpoch(); }

qint64 Horloge::monotone_ms() const {
    // Started by the first call, which therefore returns about 0; only differences mean anything.
    static QElapsedTimer depart = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return depart.elapsed();
}

void Horloge::dormir(qint64 ms) {
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

Horloge& systeme() {
    static Horloge h;
    return h;
}

}  // namespace horloge
