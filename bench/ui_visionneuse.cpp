// The PDF viewer page opened on a 20-page A4 document until its first page is painted in the
// view, beside QPdfDocument::load of the same file alone (the baseline, measured in the same run).
// Printed: the seconds of each, their ratio and the target (under 1 s).
#include "commun/mesure.h"
#include "ui/kit/document.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <iostream>
#include <map>
#include <string>

namespace {

// Builds the sample PDF inside `dossier`, so the file lives as long as the caller's temporary
// directory. Locals are destroyed in reverse order: the painter ends before the writer goes, and
// the PDF is complete when the caller gets the path.
QString ecrire_document(const QTemporaryDir& dossier) {
    const QString chemin = dossier.filePath(QStringLiteral("Vingt-pages.pdf"));
    QPdfWriter ecrivain(chemin);
    ecrivain.setResolution(300);
    ecrivain.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&ecrivain);
    QFont police(QStringLiteral("DejaVu Sans"));
    police.setPointSizeF(10);
    p.setFont(police);
    for (int page = 0; page < 20; ++page) {
        // The painter already starts on a first page, so a break is needed from the second page
        // on; breaking at page 0 would leave a blank page in front.
        if (page > 0) ecrivain.newPage();
        p.fillRect(QRect(0, 0, 2000, 180), Qt::black);
        for (int ligne = 0; ligne < 60; ++ligne)
            p.drawText(QPoint(0, 300 + ligne * 55),
                       QStringLiteral("Page %1, ligne %2 : relevé des versements de l'élève, montant 12 500 F CFA")
                           .arg(page + 1)
                           .arg(ligne + 1));
    }
    return chemin;
}

// Whether the view shows something dark (the page's black band) yet; the view then goes to the
// file that MIREVO_CAPTURE_VISIONNEUSE names, if any.
bool premiere_page_peinte(QPdfView& vue) {
    // Grabbing the viewport forces it to render now, so the test sees what the view would show at
    // this moment. Sampling one pixel in four is enough for a band this large.
    const QImage image = vue.viewport()->grab().toImage();
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (qGray(image.pixel(x, y)) < 60) {
                if (const QString capture = qEnvironmentVariable("MIREVO_CAPTURE_VISIONNEUSE"); !capture.isEmpty())
                    image.save(capture);
                return true;
            }
    return false;
}

void BM_apercu(benchmark::State& state) {
    QTemporaryDir dossier;
    const QString chemin = ecrire_document(dossier);
    for (auto _ : state) {
        // A new viewer per iteration, so opening and loading the file are measured each time.
        auto* apercu = new document::ApercuPdf(chemin, QStringLiteral("Vingt pages"));
        apercu->open();
        QElapsedTimer garde;
        garde.start();
        // The event loop has to turn for loading and rendering to progress; the 20 s limit stops a
        // page that is not painted from hanging the run.
        while (!premiere_page_peinte(*apercu->vue) && garde.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Teardown stays out of the measure. The second look at the view tells a painted page from
        // a loop that ended on its time limit.
        state.PauseTiming();
        if (!premiere_page_peinte(*apercu->vue)) state.SkipWithError("la première page n'a pas été peinte");
        delete apercu;
        // Drains the events left by the deleted viewer while the clock is paused, so the next
        // iteration does not pay for them.
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_chargement_seul(benchmark::State& state) {
    QTemporaryDir dossier;
    const QString chemin = ecrire_document(dossier);
    for (auto _ : state) {
        QPdfDocument document;
        document.load(chemin);
        benchmark::DoNotOptimize(document.pageCount());
    }
}

}  // namespace

BENCHMARK(BM_apercu)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_chargement_seul)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin when constructed. A value
    // already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    benchmark::Initialize(&argc, argv);
    banc::RapportDeSecondes rapport;
    benchmark::RunSpecifiedBenchmarks(&rapport);
    auto& s = rapport.secondes;
    // Google Benchmark appends the fixed iteration count to the name, so these keys must change
    // together with `Iterations(5)`.
    const double a = s["BM_apercu/iterations:5"], c = s["BM_chargement_seul/iterations:5"];
    if (a > 0 && c > 0) {
        std::cout << "Aperçu d'un PDF de 20 pages A4 jusqu'à sa première page peinte : " << a
                  << " s ; QPdfDocument::load seul : " << c << " s ; ratio " << a / c << "\n";
        std::cout << "Sous 1 s : " << (a < 1 ? "oui" : "non") << "\n";
    }
    benchmark::Shutdown();
    return 0;
}
