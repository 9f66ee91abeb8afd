// Hostile lists of about 48 MB made of millions of short lines, one shape each (short filled
// lines, quoted fields, separators only, empty lines), given to the list reader, which refuses
// them at its line bound. Printed for each: the time of the refusal and the peak memory it added,
// in multiples of the file's size (target: under 3), beside a baseline of the same run, the mere
// decoding of those bytes to text and a scan for a line end.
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

constexpr qsizetype TAILLE = 48 * 1000 * 1000;

// The file of one shape: its line repeated up to the size.
QByteArray fichier(int forme) {
    static const char* const LIGNES[] = {"K;12345\n", "\"a\";\"b\"\n", ";;;;;;;\n", "\n"};
    const QByteArray ligne(LIGNES[forme]);
    return ligne.repeated(TAILLE / ligne.size());
}

banc::TempsEtPic base[4];

void BM_base_decodage_et_fin_de_ligne(benchmark::State& state) {
    const int forme = static_cast<int>(state.range(0));
    const QByteArray o = fichier(forme);
    const banc::TempsEtPic m = banc::mesurer_avec_le_pic(state, [&] {
        const QString t = QString::fromUtf8(o);
        benchmark::DoNotOptimize(t.indexOf(QLatin1Char('\n')));
    });
    base[forme] = m;
    state.counters["ms"] = m.ms;
    state.counters["pic_Mo"] = m.pic / 1e6;
    state.counters["pic_sur_taille"] = m.pic / static_cast<double>(o.size());
}

void BM_lignes_courtes_refusees(benchmark::State& state) {
    const int forme = static_cast<int>(state.range(0));
    const QByteArray o = fichier(forme);
    QString refus;
    const banc::TempsEtPic m = banc::mesurer_avec_le_pic(state, [&] {
        try {
            tableur::lire(QStringLiteral("eleves.csv"), o, &tableur::ELEVES());
        } catch (const FichierIllisible& e) {
            refus = e.message();
        }
    });
    banc::rapporter_le_refus(state, m, base[forme], o.size(), refus);
    std::cout << "forme " << forme << ", refus : " << refus.toStdString() << "\n";
}

}  // namespace

BENCHMARK(BM_base_decodage_et_fin_de_ligne)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_lignes_courtes_refusees)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2);
