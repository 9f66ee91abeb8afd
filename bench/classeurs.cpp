// Reading xlsx sheets: the sheet reader over a 50,000-row workbook (one million cells, shared
// strings and numbers), its row cap lifted, against a bare inflation and token scan of the same
// parts; and the whole reader over the largest workbook it accepts (20,000 rows of 20 columns).
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_archives.h"
#include "regles/tableur/tableur_xlsx.h"

#include "commun/mesure.h"
#include "soutien/fabrique_archives.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

// Builds an xlsx workbook in memory, then times reading it back against a plain token scan of the
// same two parts. Each benchmark makes its workbook and opens an archive over it before the loop,
// so neither cost enters the measure. Inside an iteration the scan runs first, between t0 and t1,
// and the reader follows, between t1 and t2; only the second span is handed over as the
// iteration's time. The two spans add up in separate totals, and the counters are drawn from them
// once the loop is over.
constexpr int COLONNES = 20;

// A workbook of `lignes` rows: even columns shared strings (one per pupil name of a list of
// 2,000), odd columns numbers, every cell with its reference.
QByteArray classeur(int lignes) {
    const std::string m = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    std::string feuille = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + m + "\"><sheetData>";
    // A capacity only, at about 30 bytes a cell: the string still grows if the rows need more.
    feuille.reserve(static_cast<std::size_t>(lignes) * COLONNES * 30);
    for (int r = 1; r <= lignes; ++r) {
        const std::string n = std::to_string(r);
        feuille += "<row r=\"" + n + "\">";
        for (int c = 0; c < COLONNES; ++c) {
            // One letter makes the column name, so references hold only up to 26 columns: with 20
            // they run from A to T, as in T50000.
            const std::string ref = std::string(1, static_cast<char>('A' + c)) + n;
            // The modulo keeps each index within the 2,000 shared strings written below: row 300,
            // column 4 gives 2104 % 2000 = 104. Odd columns mix decimals and integers: in row 2,
            // column 1 holds 27.5 and column 3 holds 29.
            if (c % 2 == 0)
                feuille += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string((r * 7 + c) % 2000) + "</v></c>";
            else
                feuille +=
                    "<c r=\"" + ref + "\"><v>" + std::to_string(r * 13 + c) + (c % 4 == 1 ? ".5" : "") + "</v></c>";
        }
        feuille += "</row>";
    }
    feuille += "</sheetData></worksheet>";
    std::string sst = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + m + "\">";
    for (int i = 0; i < 2000; ++i) sst += "<si><t>Élève N'DRI Koffi " + std::to_string(i) + "</t></si>";
    sst += "</sst>";
    const std::string classeur_xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + m +
        "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"Élèves\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    // The sheet is found through rId1, which must be the same here and in the workbook part; the
    // target is relative to xl/.
    const std::string liens = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                              "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    return essai_archives::archive({{"xl/workbook.xml", QByteArray::fromStdString(classeur_xml)},
                                    {"xl/_rels/workbook.xml.rels", QByteArray::fromStdString(liens)},
                                    {"xl/sharedStrings.xml", QByteArray::fromStdString(sst)},
                                    {"xl/worksheets/sheet1.xml", QByteArray::fromStdString(feuille)}});
}

// These two paths must match the part names given to the archive in `classeur`, since both the
// scan and the reader look the parts up by them.
const QString FEUILLE = QStringLiteral("xl/worksheets/sheet1.xml");
const QString CHAINES = QStringLiteral("xl/sharedStrings.xml");

// Counts the tokens without looking at them. The loop also ends on malformed XML, because atEnd()
// turns true after an error.
qint64 balayer(const QByteArray& xml) {
    QXmlStreamReader x(xml);
    qint64 jetons = 0;
    while (!x.atEnd()) {
        x.readNext();
        ++jetons;
    }
    return jetons;
}

void BM_LectureDeFeuille(benchmark::State& state) {
    const int lignes = 50000;
    const QByteArray octets = classeur(lignes);
    const tableur::Archive archive(octets);
    double total = 0, total_base = 0;
    qint64 cellules = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // The token counts are summed and passed to DoNotOptimize so that the compiler cannot drop
        // the scan.
        benchmark::DoNotOptimize(balayer(archive.lire(CHAINES)) + balayer(archive.lire(FEUILLE)));
        const auto t1 = std::chrono::steady_clock::now();
        const QStringList partagees = tableur::_chaines_partagees(archive);
        // The cap is set one above the row count, so it cannot cut the sheet short.
        const auto rangs = tableur::_cellules(tableur::_partie(archive, FEUILLE), partagees, false, lignes + 1);
        const auto t2 = std::chrono::steady_clock::now();
        cellules = 0;
        // Counted after t2, outside the measured time, and started again at each iteration: the
        // value left is that of one reading, not the sum of all.
        for (const auto& r : rangs) cellules += r.size();
        const double ms = std::chrono::duration<double, std::milli>(t2 - t1).count();
        total += ms;
        total_base += std::chrono::duration<double, std::milli>(t1 - t0).count();
        state.SetIterationTime(ms / 1000.0);
    }
    const double n = static_cast<double>(state.iterations());
    // The target is twice the baseline's mean time, the same bar as half its rate: a 300 ms scan
    // allows 600 ms.
    banc::rapporter(state, total, total_base, "ms_gonflement_et_jetons", 2 * total_base / n,
                    static_cast<double>(cellules));
    // The total is in milliseconds over all iterations: 1,000,000 cells read 3 times in 1,500 ms
    // make 2,000,000 a second.
    state.counters["cellules_par_s"] = static_cast<double>(cellules) * n / (total / 1000.0);
    state.counters["cellules_par_s_base"] = static_cast<double>(cellules) * n / (total_base / 1000.0);
    // At least half the baseline's cells per second: this rate over the baseline's at 0.5 or more.
    state.counters["vitesse_sur_base"] = total_base / total;
    state.counters["vitesse_objectif"] = 0.5;
    // A reader that dropped cells would look faster, so anything but 1,000,000 cells marks the run
    // as failed.
    if (cellules != static_cast<qint64>(lignes) * COLONNES) state.SkipWithError("cellules manquantes");
}

void BM_LireXlsx20000(benchmark::State& state) {
    const QByteArray octets = classeur(tableur::LIGNES_MAX);
    double total = 0, total_base = 0;
    double lignes = 0;
    const tableur::Archive archive(octets);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(balayer(archive.lire(CHAINES)) + balayer(archive.lire(FEUILLE)));
        const auto t1 = std::chrono::steady_clock::now();
        // This call takes the workbook's raw bytes, so the archive opened above serves the
        // baseline alone.
        const auto [rangs, nom] = tableur::_lire_xlsx(octets);
        const auto t2 = std::chrono::steady_clock::now();
        lignes = static_cast<double>(rangs.size());
        const double ms = std::chrono::duration<double, std::milli>(t2 - t1).count();
        total += ms;
        total_base += std::chrono::duration<double, std::milli>(t1 - t0).count();
        state.SetIterationTime(ms / 1000.0);
    }
    // The target is absolute: under one second.
    banc::rapporter(state, total, total_base, "ms_gonflement_et_jetons", 1000, lignes);
}

}  // namespace

// Manual time makes the benchmark report what SetIterationTime receives, in seconds; without it
// the scan would count in the reported time too.
BENCHMARK(BM_LectureDeFeuille)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LireXlsx20000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
