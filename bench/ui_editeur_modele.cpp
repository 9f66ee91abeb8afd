// The template editor's cost of one change on the delivered report card (A4, its 24 blocks, the
// example grades): a block nudged, and a step of the chosen block's position box, each drawing the
// whole sheet again at 6 px/mm, putting it back as the page background and judging the template.
// The baseline, measured in the same run: the bare render of the same sheet at the same scale.
// Printed: the milliseconds of each, the baseline's, their ratio, the target (100 ms) and the
// number of blocks of the sheet.
#include "commun/ecran.h"
#include "commun/mesure.h"

#include "regles/modeles/mise_en_page.h"
#include "rendu/rendu_modele.h"
#include "ui/editeur/editeur_modele.h"

#include <benchmark/benchmark.h>

#include <QDoubleSpinBox>
#include <QGraphicsPixmapItem>

#include <chrono>
#include <memory>

namespace {

using editeur_modele::EditeurModele;

std::unique_ptr<EditeurModele> editeur_;

EditeurModele& editeur() {
    if (!editeur_) {
        const Json ligne{{"nom", "Bulletin"}, {"type_document", "bulletin"}};
        editeur_ = std::make_unique<EditeurModele>(ligne, editeur_modele::Paires{}, QString(), QMap<QString, QPixmap>{},
                                                   editeur_modele::Paires{}, nullptr);
        editeur_->resize(1280, 860);
        editeur_->show();
        QCoreApplication::processEvents();
    }
    return *editeur_;
}

// The baseline: the sheet rendered alone, at the page's scale.
double rendu_nu_ms(const EditeurModele& e) {
    const auto t0 = std::chrono::steady_clock::now();
    const QImage image = rendu_modele::image(e.feuille(), editeur_modele::ECHELLE * 2);
    benchmark::DoNotOptimize(image.constBits());
    return banc::depuis_ms(t0);
}

void BM_DeplacerUnBloc(benchmark::State& state) {
    EditeurModele& e = editeur();
    const int blocs = static_cast<int>(e.modele["blocs"].size());
    double total = 0, base = 0;
    int tour = 0, redessinees = 0;
    for (auto _ : state) {
        // Each block in turn, one step right then back on the next round.
        const int rang = tour % blocs;
        const double pas = (tour / blocs) % 2 == 0 ? 0.5 : -0.5;
        ++tour;
        const qint64 avant = e.fond->pixmap().cacheKey();
        const auto t0 = std::chrono::steady_clock::now();
        e.deplacer(rang, pas, 0);
        const double ms = banc::depuis_ms(t0);
        redessinees += e.fond->pixmap().cacheKey() != avant;
        total += ms;
        base += rendu_nu_ms(e);
        state.SetIterationTime(ms / 1000.0);
    }
    if (redessinees != tour) state.SkipWithError("la page n'a pas été redessinée à chaque changement");
    banc::rapporter(state, total, base, "rendu_nu_ms", 100, blocs);
}

void BM_PasDeLaBoiteGauche(benchmark::State& state) {
    EditeurModele& e = editeur();
    e.choisir(0);
    auto* gauche = e.reglages->findChild<QDoubleSpinBox*>(QStringLiteral("reglage_x"));
    if (!gauche) {
        state.SkipWithError("pas de boîte de position");
        return;
    }
    double total = 0, base = 0;
    int tour = 0, redessinees = 0;
    for (auto _ : state) {
        const int sens = tour++ % 2 == 0 ? 1 : -1;
        const qint64 avant = e.fond->pixmap().cacheKey();
        const auto t0 = std::chrono::steady_clock::now();
        gauche->stepBy(sens);
        const double ms = banc::depuis_ms(t0);
        redessinees += e.fond->pixmap().cacheKey() != avant;
        total += ms;
        base += rendu_nu_ms(e);
        state.SetIterationTime(ms / 1000.0);
    }
    if (redessinees != tour) state.SkipWithError("la page n'a pas été redessinée à chaque pas");
    banc::rapporter(state, total, base, "rendu_nu_ms", 100, static_cast<double>(e.modele["blocs"].size()));
}

}  // namespace

BENCHMARK(BM_DeplacerUnBloc)->UseManualTime()->Iterations(48)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasDeLaBoiteGauche)->UseManualTime()->Iterations(48)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return banc::principal_ecran(argc, argv, {}, [] { editeur_.reset(); });
}
