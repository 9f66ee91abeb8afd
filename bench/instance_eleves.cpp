// The demo instance seeding a large school (`--eleves N`, 10,000 pupils for the benchmarks of
// the other modules): from the start of the process to its first answer, the whole school
// written in its base. Target: a few thousand pupils in well under two seconds.
// Baseline of the same run: bare prepared INSERTs of as many stored texts of the same total
// size into a fresh SQLite file, in one transaction.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <string>

namespace {

struct Volume {
    long long lignes = 0;
    long long octets = 0;
};

Volume volume(const QString& base) {
    Volume v;
    sqlite3* b = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(base).constData(), &b, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(b, "SELECT count(*), sum(length(charge)) FROM lignes", -1, &q, nullptr) == SQLITE_OK &&
            sqlite3_step(q) == SQLITE_ROW) {
            v.lignes = sqlite3_column_int64(q, 0);
            v.octets = sqlite3_column_int64(q, 1);
        }
        sqlite3_finalize(q);
    }
    sqlite3_close(b);
    return v;
}

// The same rows, written bare: one table, one prepared statement, one transaction.
double base_brute(const Volume& v) {
    QTemporaryDir dossier;
    sqlite3* b = nullptr;
    sqlite3_open(QFile::encodeName(dossier.filePath(QStringLiteral("brute.sqlite3"))).constData(), &b);
    sqlite3_exec(b,
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                 " CREATE TABLE lignes (rid INTEGER PRIMARY KEY, ressource TEXT, id TEXT, charge TEXT);",
                 nullptr, nullptr, nullptr);
    const std::string charge(static_cast<std::size_t>(v.lignes ? v.octets / v.lignes : 0), 'x');
    const auto debut = std::chrono::steady_clock::now();
    sqlite3_exec(b, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(b, "INSERT INTO lignes (ressource, id, charge) VALUES ('eleves', ?1, ?2)", -1, &q, nullptr);
    for (long long i = 0; i < v.lignes; ++i) {
        const std::string id = std::to_string(i);
        sqlite3_bind_text(q, 1, id.c_str(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(q, 2, charge.c_str(), static_cast<int>(charge.size()), SQLITE_STATIC);
        sqlite3_step(q);
        sqlite3_reset(q);
    }
    sqlite3_finalize(q);
    sqlite3_exec(b, "COMMIT", nullptr, nullptr, nullptr);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    sqlite3_close(b);
    return s;
}

// The instance of the same build (bench/ and instance/ are siblings in the build folder), started
// on a new base; the time until it announces its port, which it does once the base is made.
double demarrer(int eleves, const QString& base) {
    const QString binaire = QCoreApplication::applicationDirPath() + QStringLiteral("/../instance/mirevo-instance");
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto debut = std::chrono::steady_clock::now();
    p.start(binaire, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--base"), base,
                      QStringLiteral("--eleves"), QString::number(eleves)});
    QByteArray sortie;
    while (!sortie.contains("http://127.0.0.1:") && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(50);
        sortie += p.readAllStandardOutput();
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    p.terminate();
    p.waitForFinished(10000);
    return s;
}

void BM_GenererUneGrandeEcole(benchmark::State& state) {
    const int eleves = static_cast<int>(state.range(0));
    double total = 0;
    Volume v;
    for (auto _ : state) {
        QTemporaryDir dossier;
        const QString base = dossier.filePath(QStringLiteral("instance.sqlite3"));
        const double s = demarrer(eleves, base);
        state.SetIterationTime(s);
        total += s;
        v = volume(base);
    }
    if (v.lignes == 0) {
        state.SkipWithError("L'instance n'a pas rempli sa base.");
        return;
    }
    const double brute = base_brute(v);
    const double moyenne = total / static_cast<double>(state.iterations());
    state.counters["lignes"] = static_cast<double>(v.lignes);
    state.counters["lignes_par_s"] = moyenne > 0 ? static_cast<double>(v.lignes) / moyenne : 0;
    state.counters["base_brute_s"] = brute;
    state.counters["rapport_a_la_base_brute"] = brute > 0 ? moyenne / brute : 0;
}

}  // namespace

BENCHMARK(BM_GenererUneGrandeEcole)
    ->Arg(2000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
