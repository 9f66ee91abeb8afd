#include "ui/kit/fils.h"

#include "stockage/journal.h"

#include <QDeadlineTimer>
#include <QObject>

namespace fils {

namespace {

// Membership is the owning reference: a kept thread is never destroyed while it runs.
QList<QPointer<QThread>>& vivants() {
    static QList<QPointer<QThread>> liste;
    return liste;
}

// A finished thread leaves the registry and is deleted on the window thread.
void liberer(QThread* fil) {
    vivants().removeIf([fil](const QPointer<QThread>& p) { return p.isNull() || p.data() == fil; });
    fil->deleteLater();
}

}  // namespace

QThread* garder(QThread* fil) {
    if (!fil) return fil;
    vivants().append(fil);
    QObject::connect(
        fil, &QThread::finished, fil, [fil] { liberer(fil); }, Qt::QueuedConnection);
    return fil;
}

bool en_cours(const QPointer<QThread>& fil) { return !fil.isNull() && fil->isRunning(); }

void demander_l_arret(const QPointer<QThread>& fil) {
    if (fil.isNull()) return;
    if (auto* surveille = qobject_cast<journal::FilSurveille*>(fil.data()))
        surveille->demander_l_arret();
    else
        fil->requestInterruption();
}

void arreter(const QPointer<QThread>& fil, int delai_ms) {
    if (fil.isNull() || !fil->isRunning()) return;
    demander_l_arret(fil);
    fil->wait(QDeadlineTimer(delai_ms));
}

void arreter_tous(int delai_ms) {
    const QList<QPointer<QThread>> instantane = vivants();
    for (const QPointer<QThread>& fil : instantane) {
        arreter(fil, delai_ms);
        // Released at once, without waiting for its queued release: at quit, the loop that would
        // deliver it has ended, while deferred deletions are still carried out.
        if (fil && fil->isFinished()) liberer(fil);
    }
}

QList<QPointer<QThread>> gardes() { return vivants(); }

}  // namespace fils
