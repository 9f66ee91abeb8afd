// The registry of kept threads: a background thread handed over right after its construction is
// kept until it has finished, then deleted on the window thread; at quit every kept thread is
// asked to stop and waited for. Window thread only.
#pragma once

#include <QList>
#include <QPointer>
#include <QThread>

namespace fils {

// Keeps `fil`, handed over right after its construction, until it has finished; it is then
// deleted later on the window thread. Returns `fil`. Window thread only.
QThread* garder(QThread* fil);
template <class T> T* garder(T* fil) {
    garder(static_cast<QThread*>(fil));
    return fil;
}

// Whether the thread runs: false for an absent or already destroyed thread.
bool en_cours(const QPointer<QThread>& fil);

// Asks the thread to stop (an interruption request), waking a watched thread where it waits for
// work; nothing for an absent or destroyed thread.
void demander_l_arret(const QPointer<QThread>& fil);

// Asks the thread to stop (as `demander_l_arret`) and waits for it up to `delai_ms`; nothing
// for an absent, destroyed or finished thread. A thread that does not stop in time stays kept.
void arreter(const QPointer<QThread>& fil, int delai_ms = 5000);

// The same, one after the other, for every kept thread. Window thread only.
void arreter_tous(int delai_ms = 5000);

// The threads kept now (some may have finished and wait for their release).
QList<QPointer<QThread>> gardes();

}  // namespace fils
