// CTest label: fond
// What the tests of the background threads share: waiting for the window thread's events to
// bring a condition about, and a gate that holds a server's answers until the test opens it.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace fond {

// Delivers the window thread's events (queued signals, deferred deletions) until `condition`
// holds; false when it still does not after `delai_ms` (a bound on a failing test, not a delay: a
// machine shared with other builds once took 27 s to bring a thread's end).
inline bool attendre_que(const std::function<bool()>& condition, int delai_ms = 120000) {
    QDeadlineTimer fin(delai_ms);
    while (!condition()) {
        if (fin.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Holds the server threads that pass it until it is opened; counts who arrived.
class Porte {
public:
    // Called by a server thread: counts the arrival, then waits for the gate (at most 20 s).
    void passer() {
        std::unique_lock v(garde_);
        ++arrivees_;
        change_.notify_all();
        change_.wait_for(v, std::chrono::seconds(20), [this] { return ouverte_; });
    }
    void ouvrir() {
        std::lock_guard v(garde_);
        ouverte_ = true;
        change_.notify_all();
    }
    // Blocks the calling thread until `n` threads arrived (at most 120 s, a bound on a failing test).
    bool attendre_arrivees(int n) {
        std::unique_lock v(garde_);
        return change_.wait_for(v, std::chrono::seconds(120), [&] { return arrivees_ >= n; });
    }
    // Closes it again for the threads still to come.
    void fermer() {
        std::lock_guard v(garde_);
        ouverte_ = false;
    }
    int arrivees() {
        std::lock_guard v(garde_);
        return arrivees_;
    }

private:
    std::mutex garde_;
    std::condition_variable change_;
    int arrivees_ = 0;
    bool ouverte_ = false;
};

}  // namespace fond
