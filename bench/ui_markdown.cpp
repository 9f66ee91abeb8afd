// The Markdown preview rebuilt at a key stroke: a syllabus of 2,000 words holding 40 formulas, one
// of them just changed, shown through `poser_markdown` (the other 39 come from the drawing memo),
// beside the same text set as Markdown with its formulas left written (Qt's reader alone, the
// baseline) and beside a cold drawing of all 40 formulas (what the memo saves). Each measure lays
// the document out, so that every image is asked for. Printed: the milliseconds of each, the
// ratios, the target (under 100 ms) and what the preview produced.
#include "ui/kit/dessin_formules.h"
#include "ui/kit/markdown.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLocale>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <iostream>
#include <map>
#include <string>

namespace {

constexpr int FORMULES = 40;
constexpr int CHANGEE = 17;  // the formula being typed

// Formula `k` of the syllabus; `frappe` is what the person has typed into it so far.
QString formule(int k, int frappe = 0) {
    const QString n = QString::number(k + 1);
    const QStringList modeles = {
        QStringLiteral("\\frac{%1}{n+%1}"),
        QStringLiteral("\\sum_{k=1}^{%1} k^2"),
        QStringLiteral("\\sqrt{x_{%1}^2 + 1}"),
        QStringLiteral("\\int_0^{%1} f(t)\\,dt"),
        QStringLiteral("\\lim_{n \\to \\infty} u_{%1}"),
        QStringLiteral("\\alpha_{%1} \\in \\mathbb{R}"),
        QStringLiteral("\\left( \\frac{a_{%1}}{b} \\right)^2"),
        QStringLiteral("u_{n+1} = %1 u_n - 3"),
    };
    QString f = modeles[k % modeles.size()].arg(n);
    if (frappe > 0) f += QStringLiteral(" + ") + QString::number(frappe);
    return f;
}

// The syllabus: 40 sections of 50 words each, with a title, a list and one formula (every fifth a
// block), formula CHANGEE carrying `frappe`.
QString programme(int frappe = 0) {
    static const QStringList mots =
        QStringLiteral(
            "on étudie la notion puis ses propriétés avec des exemples au tableau et des exercices corrigés en classe "
            "chaque élève reprend la méthode seul avant le devoir qui suit la séance")
            .split(QLatin1Char(' '));
    QString texte;
    int rang = 0;
    for (int k = 0; k < FORMULES; ++k) {
        texte += QStringLiteral("## Chapitre ") + QString::number(k + 1) + QStringLiteral("\n\n");
        for (int m = 0; m < 46; ++m) {
            texte += mots[rang++ % mots.size()];
            texte += m == 20 ? QStringLiteral(".\n\n- ") : m == 30 ? QStringLiteral("\n- **") : QStringLiteral(" ");
            if (m == 31) texte += QStringLiteral("** ");
        }
        const QString f = formule(k, k == CHANGEE ? frappe : 0);
        texte += k % 5 == 4 ? QStringLiteral("\n\n$$") + f + QStringLiteral("$$\n\n")
                            : QStringLiteral("soit $") + f + QStringLiteral("$.\n\n");
    }
    return texte;
}

// The formula images the preview shows.
int images_montrees(const markdown::ApercuMarkdown& apercu) {
    int n = 0;
    for (QTextBlock b = apercu.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) n += it.fragment().charFormat().isImageFormat() ? 1 : 0;
    return n;
}

double mise_en_page(const markdown::ApercuMarkdown& apercu) {
    return apercu.document()->documentLayout()->documentSize().height();
}

void BM_frappe(benchmark::State& state) {
    markdown::ApercuMarkdown apercu;
    apercu.resize(700, 160);
    apercu.poser_markdown(programme());  // the 39 other formulas already drawn
    mise_en_page(apercu);
    int frappe = 0;
    for (auto _ : state) {
        apercu.poser_markdown(programme(++frappe));
        benchmark::DoNotOptimize(mise_en_page(apercu));
    }
    state.counters["formules"] = images_montrees(apercu);
    state.counters["mots"] = static_cast<double>(programme().split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
}

void BM_sans_formules(benchmark::State& state) {
    markdown::ApercuMarkdown apercu;
    apercu.resize(700, 160);
    int frappe = 0;
    for (auto _ : state) {
        apercu.setMarkdown(programme(++frappe));
        benchmark::DoNotOptimize(mise_en_page(apercu));
    }
}

void BM_froid(benchmark::State& state) {
    markdown::ApercuMarkdown apercu;
    const QString couleur = apercu.palette().color(QPalette::Text).name();
    int tour = 0;
    for (auto _ : state) {
        // A size never drawn before: every drawing misses the memo.
        const double taille = 13.0 + 0.001 * ++tour;
        for (int k = 0; k < FORMULES; ++k)
            benchmark::DoNotOptimize(dessin_formules::png(formule(k), couleur, taille, 96.0, k % 5 == 4));
    }
}

}  // namespace

BENCHMARK(BM_frappe)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_sans_formules)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_froid)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    benchmark::Initialize(&argc, argv);
    struct Rapport : benchmark::ConsoleReporter {
        std::map<std::string, double> ms;
        std::map<std::string, double> formules, mots;
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (const Run& r : runs) {
                ms[r.run_name.function_name] = r.GetAdjustedRealTime();
                if (r.counters.count("formules")) formules[r.run_name.function_name] = r.counters.at("formules");
                if (r.counters.count("mots")) mots[r.run_name.function_name] = r.counters.at("mots");
            }
        }
    } rapport;
    benchmark::RunSpecifiedBenchmarks(&rapport);
    const double frappe = rapport.ms["BM_frappe"], sans = rapport.ms["BM_sans_formules"],
                 froid = rapport.ms["BM_froid"];
    auto& o = std::cout;
    if (frappe > 0 && sans > 0 && froid > 0) {
        o << "Aperçu rebâti à une frappe (" << rapport.mots["BM_frappe"] << " mots, " << rapport.formules["BM_frappe"]
          << " formules dessinées, une changée) : " << frappe << " ms\n";
        o << "Même texte en Markdown, formules écrites : " << sans << " ms ; ratio " << frappe / sans << "\n";
        o << "Les 40 formules dessinées à froid : " << froid << " ms ; ratio " << frappe / froid << "\n";
        o << "Sous 100 ms : " << (frappe < 100 ? "oui" : "non") << "\n";
    }
    benchmark::Shutdown();
    return 0;
}
