// The clock that code which waits or counts seconds takes, so that tests never sleep.
#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace horloge {

class Horloge {
public:
    virtual ~Horloge() = default;
    // Wall-clock time, in milliseconds since the Unix epoch.
    virtual qint64 epoque_ms() const;
    // A monotonic count of milliseconds, for delays and time-outs.
    virtual qint64 monotone_ms() const;
    // Waits `ms` milliseconds (a fake clock only moves forward).
    virtual void dormir(qint64 ms);

    double epoque_s() const { return static_cast<double>(epoque_ms()) / 1000.0; }
    QDateTime maintenant() const { return QDateTime::fromMSecsSinceEpoch(epoque_ms(), Qt::UTC); }
};

// The real clock of the process.
Horloge& systeme();

}  // namespace horloge
