// The window's longest hold while a work runs on it: the longest gap between two turns of a call
// posted every 20 ms, less those 20 ms (what a person feels as the window frozen).
#pragma once

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace banc {

template <class F> double plus_longue_tenue_ms(F&& travail) {
    QTimer minuteur;
    minuteur.setInterval(20);
    auto dernier = std::chrono::steady_clock::now();
    double pire = 0;
    QObject::connect(&minuteur, &QTimer::timeout, [&] {
        const auto maintenant = std::chrono::steady_clock::now();
        pire = std::max(pire, std::chrono::duration<double, std::milli>(maintenant - dernier).count());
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
