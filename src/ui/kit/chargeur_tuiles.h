// The thread that fetches base-map tiles and lays them down on disk under the tile folder. It is
// no resident worker: its owner queues tile keys and starts it; it serves the most recent key
// first and ends once its queue is empty, when told to stop, or at the first sign that the
// network is absent. Each run has an HTTP client of its own, without token nor client header.
#pragma once

#include "regles/terrain/mercator.h"

#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <vector>

namespace carte {

// The tile to request: base-map code, zoom, column, row (a source tile, never deeper than the
// base map's native zoom).
struct CleTuile {
    QString code;
    int z = 0;
    int x = 0;
    int y = 0;
    bool operator==(const CleTuile&) const = default;
};

class _Chargeur : public QThread {
    Q_OBJECT
public:
    // Seconds allowed for connecting and for every silence of one tile.
    static constexpr double DELAI_SECONDES = 10.0;
    // Milliseconds `arreter` waits for the tile in progress.
    static constexpr unsigned long ATTENTE_ARRET_MS = 3000;

    // A loader with an empty queue, not started, without parent. `fonds`: the base maps it knows
    // by code, on the hosts set (the public services by default).
    explicit _Chargeur(QString dossier, std::vector<Fond> fonds = FONDS);
    ~_Chargeur() override;

    // Appends the key at the end of the queue (no check for duplicates).
    void demander(const CleTuile& cle);
    // Empties the queue, marks the loader stopped and, when it runs, waits for the tile in
    // progress for ATTENTE_ARRET_MS at most.
    void arreter();
    // Hands the loader over once its owner is done with it: deleted now when its thread is not
    // running, otherwise kept until the thread has finished (at application quit too, when what
    // is still running is waited for before the loader is deleted). Never destroys a running thread.
    static void liberer(_Chargeur* chargeur);

    const QString dossier;

Q_SIGNALS:
    // A key dealt with: ok when the tile's file is on disk (found there or just written).
    void recue(const QString& code, int z, int x, int y, bool ok);
    // The tile service could not be reached: the queue has been emptied and the thread ends.
    void hors_ligne();

protected:
    void run() override;

private:
    // The last key of the queue, taken out, in one step with the test; false when the queue is
    // empty or a stop was asked.
    bool prendre(CleTuile& cle);

    const std::vector<Fond> fonds_;
    QMutex garde_;
    std::vector<CleTuile> _file;
    std::atomic<bool> _arret{false};
};

// The User-Agent of the tile requests: platform, "-mirevo/", version.
QByteArray agent_des_tuiles();

}  // namespace carte
