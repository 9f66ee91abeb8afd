// What every benchmark prints beside its measure: the mean time, the same-run baseline under its
// own name, their ratio, the target and what the measure produced.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace banc {

// Milliseconds since `t0` on the steady clock.
inline double depuis_ms(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The times of a measure's iterations, for their least and their median (`min_ms`, `mediane_ms`).
struct Durees {
    std::vector<double> ms;
    void ajouter(double v) { ms.push_back(v); }
    double min() const { return ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()); }
    double mediane() const {
        if (ms.empty()) return 0;
        std::vector<double> t = ms;
        std::sort(t.begin(), t.end());
        const size_t n = t.size();
        return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
    }
    void poser(benchmark::State& state, const std::string& nom = "ms") const {
        state.counters["min_" + nom] = min();
        state.counters["mediane_" + nom] = mediane();
    }
};

inline void rapporter(benchmark::State& state, double total_ms, double base_ms, const std::string& nom_base,
                      double objectif_ms, double resultat) {
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ms"] = total_ms / iterations;
    state.counters[nom_base] = base_ms / iterations;
    state.counters["ratio"] = total_ms / base_ms;  // the measure's time over the baseline's
    state.counters["objectif_ms"] = objectif_ms;
    state.counters["resultat"] = resultat;
}

// A console reporter that prints, after each run, the ratio of its rate counter `compteur` to the
// rate of the baseline run (the run whose name holds `base`, run first), with the target's words.
struct RapportDeTaux : benchmark::ConsoleReporter {
    std::string compteur, base, libelle, cible;
    double taux_base = 0;
    RapportDeTaux(std::string compteur_, std::string base_, std::string libelle_, std::string cible_)
        : compteur(std::move(compteur_)),
          base(std::move(base_)),
          libelle(std::move(libelle_)),
          cible(std::move(cible_)) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const double taux = r.counters.at(compteur);
            if (r.benchmark_name().find(base) != std::string::npos) {
                taux_base = taux;
            } else if (taux_base > 0) {
                GetOutputStream() << libelle << " : " << taux / taux_base << cible << "\n";
            }
        }
    }
};

// A console reporter that keeps the seconds per run of each benchmark, by its full name, for the
// ratios a program prints once every run is over.
struct RapportDeSecondes : benchmark::ConsoleReporter {
    std::map<std::string, double> secondes;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) secondes[r.benchmark_name()] = r.GetAdjustedRealTime() / 1000.0;
    }
};

}  // namespace banc
