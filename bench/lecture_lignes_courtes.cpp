// Hostile lists of about 48 MB made of millions of short lines, one shape each (short filled
// lines, quoted fields, separators only, empty lines), given to the list reader, which refuses
// them at its line bound. Printed for each: the time of the refusal and the peak memory it added,
// in multiples of the file's size (target: under 3), beside a baseline of the same run, the mere
// decoding of those bytes to text and a scan for a line end.
#include "regles/tableur/tableur.h"
#include "socle/erreurs.h"

#include "commun/mesure.h"
#include "commun/pic.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <algorithm>
#include <chrono>
#include <iostream>

namespace {

constexpr qsizetype TAILLE = 48 * 1000 * 1000;

// The file of one shape: its line repeated up to the size.
QByteArray fichier(int forme) {
    static const char* const LIGNES[] = {"K;12345\n", "\"a\";\"b\"\n", ";;;;;;;\n", "\n"};
    const QByteArray ligne(LIGNES[forme]);
    return ligne.repeated(TAILLE / ligne.size());
}

using banc::Pic;

double ms_base[4] = {}, pic_base[4] = {};

void BM_base_decodage_et_fin_de_ligne(benchmark::State& state) {
    const int forme = static_cast<int>(state.range(0));
    const QByteArray o = fichier(forme);
    double total = 0, pic = 0;
    for (auto _ : state) {
        const Pic p;
        const auto t0 = std::chrono::steady_clock::now();
        const QString t = QString::fromUtf8(o);
        benchmark::DoNotOptimize(t.indexOf(QLatin1Char('\n')));
        total += banc::depuis_ms(t0);
        pic = std::max(pic, p.ajoute());
    }
    ms_base[forme] = total / static_cast<double>(state.iterations());
    pic_base[forme] = pic;
    state.counters["ms"] = ms_base[forme];
    state.counters["pic_Mo"] = pic / 1e6;
    state.counters["pic_sur_taille"] = pic / static_cast<double>(o.size());
}

void BM_lignes_courtes_refusees(benchmark::State& state) {
    const int forme = static_cast<int>(state.range(0));
    const QByteArray o = fichier(forme);
    double total = 0, pic = 0;
    QString refus;
    for (auto _ : state) {
        const Pic p;
        const auto t0 = std::chrono::steady_clock::now();
        try {
            tableur::lire(QStringLiteral("eleves.csv"), o, &tableur::ELEVES());
        } catch (const FichierIllisible& e) {
            refus = e.message();
        }
        total += banc::depuis_ms(t0);
        pic = std::max(pic, p.ajoute());
    }
    const double ms = total / static_cast<double>(state.iterations());
    state.counters["ms"] = ms;
    state.counters["decodage_ms"] = ms_base[forme];
    state.counters["ratio"] = ms_base[forme] > 0 ? ms / ms_base[forme] : 0;
    state.counters["pic_Mo"] = pic / 1e6;
    state.counters["pic_sur_taille"] = pic / static_cast<double>(o.size());
    state.counters["pic_decodage_sur_taille"] = pic_base[forme] / static_cast<double>(o.size());
    state.counters["objectif_pic_sur_taille"] = 3;
    state.counters["refusee"] = refus.isEmpty() ? 0 : 1;
    std::cout << "forme " << forme << ", refus : " << refus.toStdString() << "\n";
}

}  // namespace

BENCHMARK(BM_base_decodage_et_fin_de_ligne)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_lignes_courtes_refusees)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2);
