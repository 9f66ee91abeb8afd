// What every benchmark prints beside its measure: the mean time, the same-run baseline under its
// own name, their ratio, the target and what the measure produced.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace banc {

// Milliseconds since `t0` on the steady clock.
inline double depuis_ms(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

inline void rapporter(benchmark::State& state, double total_ms, double base_ms, const std::string& nom_base,
                      double objectif_ms, double resultat) {
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ms"] = total_ms / iterations;
    state.counters[nom_base] = base_ms / iterations;
    state.counters["ratio"] = total_ms / base_ms;  // the measure's time over the baseline's
    state.counters["objectif_ms"] = objectif_ms;
    state.counters["resultat"] = resultat;
}

}  // namespace banc
