// A heavy hostile list: a CSV of 49 MB on one line (short fields, not one line end) given to the
// list reader, which refuses it at its line bound. Printed: the time of the refusal and the peak
// memory it added, in multiples of the file's size (target: under 3), beside a baseline of the same
// run, the mere decoding of those bytes to text and a scan for a line end.
#include "regles/tableur/tableur_lecture.h"
#include "regles/tableur/tableur_vocabulaire.h"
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

banc::TempsEtPic base;

void BM_base_decodage_et_fin_de_ligne(benchmark::State& state) {
    const QByteArray& o = fichier();
    const banc::TempsEtPic m = banc::mesurer_avec_le_pic(state, [&] {
        const QString t = QString::fromUtf8(o);
        benchmark::DoNotOptimize(t.indexOf(QLatin1Char('\n')));
    });
    base = m;
    state.counters["ms"] = m.ms;
    state.counters["pic_Mo"] = m.pic / 1e6;
    state.counters["pic_sur_taille"] = m.pic / static_cast<double>(o.size());
}

void BM_une_ligne_de_49_mo_refusee(benchmark::State& state) {
    const QByteArray& o = fichier();
    QString refus;
    const banc::TempsEtPic m = banc::mesurer_avec_le_pic(state, [&] {
        try {
            tableur::lire(QStringLiteral("eleves.csv"), o, &tableur::ELEVES());
        } catch (const FichierIllisible& e) {
            refus = e.message();
        }
    });
    banc::rapporter_le_refus(state, m, base, o.size(), refus);
    std::cout << "refus : " << refus.toStdString() << "\n";
}

}  // namespace

BENCHMARK(BM_base_decodage_et_fin_de_ligne)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_une_ligne_de_49_mo_refusee)->Unit(benchmark::kMillisecond)->Iterations(3);
