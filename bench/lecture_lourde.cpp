// A heavy hostile list: a CSV of 49 MB on one line (short fields, not one line end) given to the
// list reader, which refuses it at its line bound. Printed: the time of the refusal and the peak
// memory it added, in multiples of the file's size (target: under 3), beside a baseline of the same
// run, the mere decoding of those bytes to text and a scan for a line end.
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

const QByteArray& fichier() {
    static const QByteArray o = QByteArray("Nom;").repeated(49 * 1000 * 1000 / 4);
    return o;
}

using banc::Pic;

double ms_base = 0, pic_base = 0;

void BM_base_decodage_et_fin_de_ligne(benchmark::State& state) {
    const QByteArray& o = fichier();
    double total = 0, pic = 0;
    for (auto _ : state) {
        const Pic p;
        const auto t0 = std::chrono::steady_clock::now();
        const QString t = QString::fromUtf8(o);
        benchmark::DoNotOptimize(t.indexOf(QLatin1Char('\n')));
        total += banc::depuis_ms(t0);
        pic = std::max(pic, p.ajoute());
    }
    ms_base = total / static_cast<double>(state.iterations());
    pic_base = pic;
    state.counters["ms"] = ms_base;
    state.counters["pic_Mo"] = pic / 1e6;
    state.counters["pic_sur_taille"] = pic / static_cast<double>(o.size());
}

void BM_une_ligne_de_49_mo_refusee(benchmark::State& state) {
    const QByteArray& o = fichier();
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
    state.counters["decodage_ms"] = ms_base;
    state.counters["ratio"] = ms_base > 0 ? ms / ms_base : 0;
    state.counters["pic_Mo"] = pic / 1e6;
    state.counters["pic_sur_taille"] = pic / static_cast<double>(o.size());
    state.counters["pic_decodage_sur_taille"] = pic_base / static_cast<double>(o.size());
    state.counters["objectif_pic_sur_taille"] = 3;
    state.counters["refusee"] = refus.isEmpty() ? 0 : 1;
    std::cout << "refus : " << refus.toStdString() << "\n";
}

}  // namespace

BENCHMARK(BM_base_decodage_et_fin_de_ligne)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_une_ligne_de_49_mo_refusee)->Unit(benchmark::kMillisecond)->Iterations(3);
