/*
 * Keeps threads in one shared list until their finished signal is handled, and stops them by an
 * interruption request followed by a timed wait.
 */
#include "ui/chargement.h"

#include <QDeadlineTimer>
#include <QList>

namespace chargement {

namespace {

// Membership is the owning reference: a kept thread is never destroyed while it runs.
QList<QPointer<QThread>>& vivants() {
    static QList<QPointer<QThread>> liste;
    return liste;
}

}  // namespace

QThread* garder(QThread* fil) {
    if (!fil) return fil;
    vivants().append(fil);
    // The worker emits finished; queuing with `fil` as context runs the lambda in the thread `fil`
    // belongs to, so the worker never alters the unlocked list.
    QObject::connect(
        fil, &QThread::finished, fil,
        [fil] {
            vivants().removeIf([fil](const QPointer<QThread>& p) { return p.isNull() || p.data() == fil; });
            fil->deleteLater();
        },
        Qt::QueuedConnection);
    return fil;
}

bool en_cours(const QPointer<QThread>& fil) { return !fil.isNull() && fil->isRunning(); }

void arreter(const QPointer<QThread>& fil, int delai_ms) {
    if (fil.isNull() || !fil->isRunning()) return;
    fil->requestInterruption();
    fil->wait(QDeadlineTimer(delai_ms));
}

void arreter_tous(int delai_ms) {
    const QList<QPointer<QThread>> instantane = vivants();
    // The delay counts per thread: three that ignore the request at 5000 ms block about 15 s.
    for (const QPointer<QThread>& fil : instantane) arreter(fil, delai_ms);
}

}  // namespace chargement
