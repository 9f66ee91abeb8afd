// The process's resident memory and its peak, read from /proc/self/status, and a peak that counts
// only what follows its making (Linux).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace banc {

// The resident size ("VmRSS:") or its peak since the last reset ("VmHWM:"), in bytes.
inline qint64 octets_de(const QByteArray& cle) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(cle)) return l.mid(cle.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// Forgets the peak so far: the next peak is that of what follows.
inline void oublier_le_pic() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// The peak's rise over the resident size at its making, in bytes.
struct Pic {
    qint64 avant = 0;
    Pic() {
        oublier_le_pic();
        avant = octets_de("VmRSS:");
    }
    double ajoute() const { return static_cast<double>(octets_de("VmHWM:") - avant); }
};

}  // namespace banc
