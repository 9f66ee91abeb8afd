// Waiting in a test for what the window thread brings: the event loop turned until a condition
// holds, bounded so that a failing test ends (a bound, never a measure of speed).
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace soutien {

// Turns the event loop until `condition` holds or `ms` have passed; returns the condition.
template <class F> bool attendre(F&& condition, int ms) {
    QDeadlineTimer limite(ms);
    while (!condition()) {
        if (limite.hasExpired()) return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace soutien
