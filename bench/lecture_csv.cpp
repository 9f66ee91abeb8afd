// Reading a list file: a 10,000-line CSV of 20 fields (Windows-1252, decimal commas, some quoted
// fields) read into its table, beside a strict decoding plus a plain split at line ends and
// semicolons of the same bytes. The target: at least half the records per second of that split.
#include "regles/tableur/tableur_lecture.h"
#include "regles/tableur/tableur_vocabulaire.h"

#include "commun/mesure.h"

#include <benchmark/benchmark.h>

#include <QStringDecoder>

namespace {

// `distinctes`: every cell of a row differs from the cell above it (the reader then shares no text
// between rows), as in a file whose columns change at every line.
QByteArray fichier(bool distinctes) {
    QByteArray o = "Matricule;Nom;Pr\xe9nom;Sexe;Date de naissance;Lieu de naissance;Nationalit\xe9;Classe;Adresse;"
                   "Nom du tuteur;Lien du tuteur;T\xe9l\xe9phone du tuteur;Quartier du tuteur;Moyenne;Note 1;Note 2;"
                   "Note 3;Note 4;Observation;Statut\r\n";
    for (int i = 0; i < 10000; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray d = distinctes ? n : QByteArray();
        const QByteArray j = QByteArray::number(i % 28 + 1);
        if (!distinctes) {
            o += "QTX-" + n + ";Dalom\xe9;Nafina;F;12/03/2014;Bamako;Malienne;6e A;\"Toukal\xe9, rue " + n +
                 "\";S\xe9koba Dalom\xe9;P\xe8re;+223 70 12 34 56;Toukal\xe9;12," + QByteArray::number(i % 100) +
                 ";13,5;9,25;15;11,75;\"Bon \"\"travail\"\"\";inscrit\r\n";
        } else {
            o += "QTX-" + n + ";Dalom\xe9" + d + ";Nafina" + d + ";" + (i % 2 ? "F" : "M") + ";" + j +
                 "/03/2014;Bamako " + d + ";Malienne " + d + ";6e " + d + ";\"Toukal\xe9, rue " + n +
                 "\";S\xe9koba Dalom\xe9 " + d + ";P\xe8re " + d + ";+223 70 " + d + ";Toukal\xe9 " + d + ";12," +
                 QByteArray::number(i % 100) + ";13," + d + ";9," + d + ";" + QByteArray::number(i % 20) + ";11," + d +
                 ";\"Bon \"\"travail\"\" " + d + "\";inscrit " + d + "\r\n";
        }
    }
    return o;
}

void BM_decoupe_simple(benchmark::State& state) {
    const QByteArray o = fichier(state.range(0) != 0);
    qsizetype enregistrements = 0;
    for (auto _ : state) {
        QStringDecoder d(QStringConverter::Latin1);
        const QString t = d(o);
        qsizetype n = 0;
        for (QStringView l : QStringView(t).split(u"\r\n")) n += l.split(u';').size() > 0;
        enregistrements = n;
        benchmark::DoNotOptimize(n);
    }
    state.counters["enregistrements/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(enregistrements), benchmark::Counter::kIsRate);
}

// The file read as the import reads it: its records straight into the table's rows.
void BM_lire_csv_en_tableau(benchmark::State& state) {
    const QByteArray o = fichier(state.range(0) != 0);
    qsizetype enregistrements = 0;
    for (auto _ : state) {
        const tableur::Tableau t = tableur::lire(QStringLiteral("eleves.csv"), o, &tableur::ELEVES());
        enregistrements = t.lignes.size() + 1;
        benchmark::DoNotOptimize(t.lignes.size());
    }
    state.counters["enregistrements/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(enregistrements), benchmark::Counter::kIsRate);
}

}  // namespace

// Each reading right after the split of the same bytes (its ratio printed after it): the file as
// a school's export writes it (/0), then every cell differing from the one above it (/1).
BENCHMARK(BM_decoupe_simple)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lire_csv_en_tableau)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_decoupe_simple)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lire_csv_en_tableau)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    banc::RapportDeTaux rapport("enregistrements/s", "simple", "rapport lecture en tableau / découpe simple",
                                " (cible : au moins 0.5)");
    benchmark::RunSpecifiedBenchmarks(&rapport);
    benchmark::Shutdown();
    return 0;
}
