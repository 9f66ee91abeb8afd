// The PDF of a displayed table of 10 columns, 1,000 and 20,000 rows, against the xlsx of the same
// table measured in the same run. Printed: the time per row of each size, how far the 20,000-row
// PDF is from twenty times the 1,000-row one (time per row constant: at most 1.5), and each PDF
// against the xlsx of its size.
#include "commun/mesure.h"
#include "ui/kit/export.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <iostream>
#include <map>
#include <string>

namespace {

// Every cell derives from the row number alone, so the xlsx and PDF runs of one size export
// identical content and their times can be compared.
export_::TableauAffiche tableau(int rangs) {
    export_::TableauAffiche t;
    for (int c = 0; c < 9; ++c) t.entetes << QStringLiteral("Colonne %1").arg(c + 1);
    t.entetes << QStringLiteral("Montant");
    const QStringList noms = {QStringLiteral("Élodie Lefèvre"), QStringLiteral("Jean-François d'Arcy"),
                              QStringLiteral("Zoé Nguyễn"), QStringLiteral("Mathis Dupont")};
    for (int r = 0; r < rangs; ++r) {
        // Row 1005, for example, gets the name at index 1 followed by 1005, a phone ending in 05
        // and "Remarque 2". The appended row number keeps names distinct although only four are
        // cycled.
        QStringList l = {noms[r % noms.size()] + QString::number(r),
                         QStringLiteral("6e A"),
                         QStringLiteral("15/03/2026 08:30"),
                         QStringLiteral("Oui"),
                         QStringLiteral("Inscrit"),
                         QStringLiteral("Garçon"),
                         QStringLiteral("06 12 34 56 %1").arg(r % 100, 2, 10, QLatin1Char('0')),
                         QStringLiteral("Rue des écoles"),
                         QStringLiteral("Remarque %1").arg(r % 17)};
        // The tenth cell, under "Montant": row 1005 gives 16, a narrow no-break space, then
        // 005,50. The zero padding keeps three digits after the separator.
        l << QStringLiteral("%1\u202F%2,50").arg(1 + r % 90).arg(r % 1000, 3, 10, QLatin1Char('0'));
        t.lignes << l;
    }
    // Zero-based index of "Montant"; it must follow that column if the headers are reordered.
    t.nombres = QSet<int>{9};
    t.titre = QStringLiteral("Élèves");
    t.sous_titre = QStringLiteral("Lycée · 15/03/2026");
    return t;
}

void BM_xlsx(benchmark::State& state) {
    const auto t = tableau(static_cast<int>(state.range(0)));
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("t.xlsx"));
    // The table is built before the loop, so only the export is timed. Each iteration writes to
    // the same path, in a directory removed when the function returns.
    for (auto _ : state)
        export_::tableur_du_tableau(chemin, QStringLiteral("xlsx"), t.entetes, t.lignes, t.nombres, t.titre);
    state.counters["rangs"] = static_cast<double>(state.range(0));
}

void BM_pdf(benchmark::State& state) {
    const auto t = tableau(static_cast<int>(state.range(0)));
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("t.pdf"));
    for (auto _ : state) export_::pdf_du_tableau(chemin, t.titre, t.sous_titre, t.entetes, t.lignes, t.nombres);
    state.counters["rangs"] = static_cast<double>(state.range(0));
}

}  // namespace

// The function name, argument and iteration count form the names main() looks up, such as
// "BM_xlsx/1000/iterations:3"; change them together.
BENCHMARK(BM_xlsx)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_pdf)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    // Must precede the QApplication, which picks its platform plugin when constructed. A value
    // already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    benchmark::Initialize(&argc, argv);
    banc::RapportDeSecondes rapport;
    benchmark::RunSpecifiedBenchmarks(&rapport);
    auto& s = rapport.secondes;
    // A benchmark left out by a command-line filter reads as 0 here, and the check below then
    // skips the whole summary, divisions included.
    const double x1 = s["BM_xlsx/1000/iterations:3"], x20 = s["BM_xlsx/20000/iterations:3"];
    const double p1 = s["BM_pdf/1000/iterations:3"], p20 = s["BM_pdf/20000/iterations:3"];
    if (p1 > 0 && p20 > 0 && x1 > 0 && x20 > 0) {
        auto& o = std::cout;
        o << "PDF 1 000 rangs : " << p1 << " s (" << p1 / 1000 * 1e6 << " µs par rang), xlsx : " << x1 << " s\n";
        o << "PDF 20 000 rangs : " << p20 << " s (" << p20 / 20000 * 1e6 << " µs par rang), xlsx : " << x20 << " s\n";
        // With 0.2 s for 1,000 rows and 5 s for 20,000, this gives 5 / (20 × 0.2) = 1.25, within
        // the limit. The limit is printed, not enforced: the exit code stays 0.
        o << "rapport PDF 20 000 / (20 × PDF 1 000) : " << p20 / (20 * p1) << " (au plus 1,5)\n";
        o << "rapport PDF / xlsx, 1 000 rangs : " << p1 / x1 << " ; 20 000 rangs : " << p20 / x20 << "\n";
        o << "PDF 20 000 rangs sous 5 s : " << (p20 < 5 ? "oui" : "non") << "\n";
    }
    benchmark::Shutdown();
    return 0;
}
