// Folding names for search and sort: texte::plat against the plain road (lower case, NFD,
// marks dropped by category) on the same names.
#include "socle/texte.h"

#include "commun/mesure.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

// Compares two ways of folding names, in names per second, on the same thousand strings. noms()
// cycles through eight base names and appends the index, so no two strings are equal; both
// benchmarks build the list before their loop, and main prints the results through a reporter that
// reads their shared counter.
QStringList noms() {
    const QStringList base = {QStringLiteral("Élodie Lefèvre"),    QStringLiteral("JEAN-FRANÇOIS D'ARCY"),
                              QStringLiteral("Zoé Nguyễn"),        QStringLiteral("Mathis Dupont"),
                              QStringLiteral("Chloé Bézier-Noël"), QStringLiteral("Inès Aït-Ouali"),
                              QStringLiteral("lucas martin"),      QStringLiteral("Œuvre de l'école n° 12")};
    QStringList l;
    for (int i = 0; i < 1000; ++i) l << base[i % base.size()] + QString::number(i);
    return l;
}

QString plat_simple(const QString& s) {
    // NFD splits an accented letter into its base and combining marks, which lets the loop remove
    // the marks alone: É becomes e plus an acute accent, then e. The letter œ has no such
    // decomposition and stays.
    const QString nfd = s.toLower().normalized(QString::NormalizationForm_D);
    QString sortie;
    sortie.reserve(nfd.size());
    for (QChar c : nfd) {
        if (c.category() != QChar::Mark_NonSpacing) sortie += c;
    }
    return sortie;
}

void BM_plat_simple(benchmark::State& state) {
    const QStringList l = noms();
    for (auto _ : state) {
        for (const QString& n : l) benchmark::DoNotOptimize(plat_simple(n));
    }
    // kIsRate divides the total of names folded by the elapsed time.
    state.counters["noms/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * l.size(), benchmark::Counter::kIsRate);
}

void BM_plat(benchmark::State& state) {
    const QStringList l = noms();
    texte::plat(l.first());  // the table is built once, outside the measure
    for (auto _ : state) {
        for (const QString& n : l) benchmark::DoNotOptimize(texte::plat(n));
    }
    state.counters["noms/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * l.size(), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_plat_simple)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_plat)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The first argument must match the counter name set in both benchmarks.
    banc::RapportDeTaux rapport("noms/s", "simple", "rapport plat / chemin simple", "");
    benchmark::RunSpecifiedBenchmarks(&rapport);
    benchmark::Shutdown();
    return 0;
}
