// The window's longest hold while a work runs on it: the longest gap between two turns of a call
// posted every 20 ms, less those 20 ms (what a person feels as the window frozen).
#pragma once

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace banc {

template <class F> double plus_longue_tenue_ms(F&& travail) {
    QTimer minuteur;
    minuteur.setInterval(20);
    auto dernier = std::chrono::steady_clock::now();
    double pire = 0;
    QObject::connect(&minuteur, &QTimer::timeout, [&] {
        const auto maintenant = std::chrono::steady_clock::now();
        const double d = std::chrono::duration<double, std::milli>(maintenant - dernier).count();
        // MIREVO_BANC_TENUES set: each hold near the target is written with its span on the
        // monotonic clock, to be matched with a profiler's samples (`perf record -k CLOCK_MONOTONIC`).
        if (d > 90 && qEnvironmentVariableIsSet("MIREVO_BANC_TENUES"))
            fprintf(stderr, "TENUE %.6f %.6f %.1f\n", std::chrono::duration<double>(dernier.time_since_epoch()).count(),
                    std::chrono::duration<double>(maintenant.time_since_epoch()).count(), d);
        pire = std::max(pire, d);
        dernier = maintenant;
    });
    minuteur.start();
    dernier = std::chrono::steady_clock::now();
    travail();
    const auto fin = std::chrono::steady_clock::now();
    pire = std::max(pire, std::chrono::duration<double, std::milli>(fin - dernier).count());
    return std::max(0.0, pire - 20);
}

}  // namespace banc
