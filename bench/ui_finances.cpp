// The finances screen of a large school: the demo instance's own school of 10,000 pupils pulled
// into a mirror (bench/commun/ecole.h), its first school viewed in the open year, the view read
// from the instance over loopback at every fill. Target: the six cards, the ring and the mirror's
// treasury and budget charts laid in under 1 s. Baseline of the same run: the mirror's own reads
// (decoded) of the rows the screen's charts are computed from; `part_miroir` is their share of
// the fill's time.
#include "commun/ecole.h"
#include "commun/ecran.h"
#include "commun/mesure.h"
#include "socle/valeurs.h"
#include "ui/etablissement/finances.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <benchmark/benchmark.h>

#include <QBoxLayout>
#include <QDir>

#include <memory>

namespace {

struct Finances {
    banc::Ecole ecole{10000};
    std::unique_ptr<ui::etablissement::EcranFinances> ecran;

    Finances() {
        ecole.client->ecole = valeurs::texte_de(ecole.client->get(QStringLiteral("/moi/"))["ecoles"][0], "id");
        ecole.regarder_l_annee_ouverte(*ecole.client);
        ecran = std::make_unique<ui::etablissement::EcranFinances>(ecole.client.get(), &ecole.capacites, nullptr);
        ecran->miroir = ecole.miroir.get();
        ecran->droits = ecole.compte.droits;
        ecran->resize(1280, 800);
        ecran->show();
    }

    // The rows the mirror charts read, as the screen asks for them.
    double lecture_du_miroir_ms() {
        const QString& e = ecole.client->ecole;
        const QStringList annees = ecole.annees();
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ecole.miroir->lister(QStringLiteral("annees-scolaires"), e));
        for (const char* r : {"ecritures", "pieces-comptables", "budgets-categorie", "budgets"})
            benchmark::DoNotOptimize(
                ecole.miroir->lister(QString::fromUtf8(r), e, Json(), {}, std::nullopt, annees).size());
        return banc::depuis_ms(t0);
    }
};

std::unique_ptr<Finances>& courant() {
    static std::unique_ptr<Finances> f;
    return f;
}

void BM_FinancesCartesEtGraphiques(benchmark::State& state) {
    if (!courant()) courant() = std::make_unique<Finances>();
    Finances& f = *courant();
    double total = 0, base = 0, resultat = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        f.ecran->recharger();
        QCoreApplication::processEvents();
        const double ms = banc::depuis_ms(t0);
        // What was laid: the figure cards and the chart cards.
        resultat = static_cast<double>(f.ecran->cartes->nombre() * 10 + f.ecran->graphiques->count());
        total += ms;
        base += f.lecture_du_miroir_ms();
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, base, "ms_lecture_miroir", 1000, resultat);
    state.counters["part_miroir"] = total > 0 ? base / total : 0;
    state.counters["bandeau_vide"] = f.ecran->bandeau->texte().isEmpty() ? 1 : 0;
}

}  // namespace

BENCHMARK(BM_FinancesCartesEtGraphiques)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return banc::principal_ecran(
        argc, argv,
        [] { ressource::poser_le_dossier_de_configuration(QDir::tempPath() + QStringLiteral("/banc-finances")); },
        [] { courant().reset(); });
}
