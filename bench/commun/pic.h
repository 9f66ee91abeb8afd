// The process's resident memory and its peak, read from /proc/self/status, and a peak that counts
// only what follows its making (Linux).
#pragma once

#include "mesure.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>

namespace banc {

// The resident size ("VmRSS:") or its peak since the last reset ("VmHWM:"), in bytes.
inline qint64 octets_de(const QByteArray& cle) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(cle)) return l.mid(cle.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// Forgets the peak so far: the next peak is that of what follows.
inline void oublier_le_pic() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// The peak's rise over the resident size at its making, in bytes.
struct Pic {
    qint64 avant = 0;
    Pic() {
        oublier_le_pic();
        avant = octets_de("VmRSS:");
    }
    double ajoute() const { return static_cast<double>(octets_de("VmHWM:") - avant); }
};

// Runs `travail` once an iteration of `state`: the mean time (ms) and the largest peak's rise
// (bytes) over the iterations.
struct TempsEtPic {
    double ms = 0, pic = 0;
};
template <typename Travail> TempsEtPic mesurer_avec_le_pic(benchmark::State& state, Travail&& travail) {
    double total = 0, pic = 0;
    for (auto _ : state) {
        const Pic p;
        const auto t0 = std::chrono::steady_clock::now();
        travail();
        total += depuis_ms(t0);
        pic = std::max(pic, p.ajoute());
    }
    return {total / static_cast<double>(state.iterations()), pic};
}

// The counters of a file's reading refused beside the baseline of its decoding: times, peaks over
// the file's size, the target of three times the file, and whether it was refused.
inline void rapporter_le_refus(benchmark::State& state, const TempsEtPic& m, const TempsEtPic& base, qsizetype taille,
                               const QString& refus) {
    const double octets = static_cast<double>(taille);
    state.counters["ms"] = m.ms;
    state.counters["decodage_ms"] = base.ms;
    state.counters["ratio"] = base.ms > 0 ? m.ms / base.ms : 0;
    state.counters["pic_Mo"] = m.pic / 1e6;
    state.counters["pic_sur_taille"] = m.pic / octets;
    state.counters["pic_decodage_sur_taille"] = base.pic / octets;
    state.counters["objectif_pic_sur_taille"] = 3;
    state.counters["refusee"] = refus.isEmpty() ? 0 : 1;
}

}  // namespace banc
