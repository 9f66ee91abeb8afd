// The exchanges of one sign-in under way on all its clients at once (the window's own and its
// copies on other threads: a synchronisation, the probe), each with the moment it began to wait
// for its answer. What one of them learns by waiting tells the others: an exchange that has
// waited long in vain says the server is silent now, and the window's writes meanwhile make only
// a short try instead of waiting as long again beside it.
#pragma once

#include "socle/horloge.h"

#include <QtGlobal>

#include <map>
#include <mutex>

namespace api::client {

// How long an exchange of the sign-in waits for its answer before the window's writes, beside
// it, take the server for silent: longer than the idle question's own wait (4 s) for a server
// that is there, far under the 30 s an answer is waited for.
inline constexpr qint64 SILENCE_A_COTE_MS = 5000;

// The clock the waits are timed by (nullptr: the system's); tests move it by hand.
void poser_l_horloge_des_echanges(const horloge::Horloge* horloge);

class EchangesEnCours {
public:
    // One exchange under way for the life of this object.
    class EnCours {
    public:
        explicit EnCours(EchangesEnCours& echanges);
        ~EnCours();
        EnCours(const EnCours&) = delete;
        EnCours& operator=(const EnCours&) = delete;

    private:
        EchangesEnCours& echanges_;
        long long numero_;
    };

    // Whether an exchange under way has waited SILENCE_A_COTE_MS or more for its answer.
    bool silence() const;

private:
    mutable std::mutex garde_;
    std::map<long long, qint64> debuts_;
    long long suivant_ = 0;
};

}  // namespace api::client
