// The head's dashboard of a large school: the demo instance's own school of 10,000 pupils pulled
// into a mirror (bench/commun/ecole.h), its first school viewed in the open year, the view read
// from the instance over loopback at every fill. Target: the cards, the seven charts and both
// blocks laid in under 1 s. Baseline of the same run: the mirror's own reads (decoded) of the rows
// the charts and blocks are computed from; `part_miroir` is their share of the fill's time.
#include "commun/ecole.h"
#include "commun/ecran.h"
#include "commun/mesure.h"
#include "socle/valeurs.h"
#include "ui/etablissement/direction.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <benchmark/benchmark.h>

#include <QBoxLayout>
#include <QDir>

#include <memory>

namespace {

struct Direction {
    banc::Ecole ecole{10000};
    std::unique_ptr<ui::etablissement::EcranDirection> ecran;
    double objets_au_depart = -1;

    Direction() {
        ecole.client->ecole = valeurs::texte_de(ecole.client->get(QStringLiteral("/moi/"))["ecoles"][0], "id");
        ecole.regarder_l_annee_ouverte(*ecole.client);
        ecran = std::make_unique<ui::etablissement::EcranDirection>(ecole.client.get(), &ecole.capacites, nullptr);
        ecran->miroir = ecole.miroir.get();
        ecran->droits = ecole.compte.droits;
        ecran->resize(1280, 800);
        ecran->show();
        for (int i = 0; i < 3; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            ecole.client->get(QStringLiteral("/direction/"));
            std::fprintf(stderr, "[vue] /direction/ %.1f ms\n", banc::depuis_ms(t0));
        }
        // Where the mirror's time goes, once.
        for (const char* r : {"eleves", "encaissements", "inscriptions", "pieces-comptables", "absences", "classes",
                              "seances", "notes", "evaluations", "periodes", "creneaux"}) {
            const auto t0 = std::chrono::steady_clock::now();
            const auto n =
                ecole.miroir
                    ->lister(QString::fromUtf8(r), ecole.client->ecole, Json(), {}, std::nullopt, ecole.annees())
                    .size();
            std::fprintf(stderr, "[miroir] %s : %zu lignes, %.1f ms\n", r, n, banc::depuis_ms(t0));
        }
    }

    // The rows the charts and blocks read, as the dashboard asks for them.
    double lecture_du_miroir_ms() {
        const QString& e = ecole.client->ecole;
        const QStringList annees = ecole.annees();
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ecole.miroir->lister(QStringLiteral("annees-scolaires"), e));
        for (const char* r : {"eleves", "encaissements", "inscriptions", "pieces-comptables", "absences", "classes",
                              "seances", "notes", "evaluations", "periodes"})
            benchmark::DoNotOptimize(
                ecole.miroir->lister(QString::fromUtf8(r), e, Json(), {}, std::nullopt, annees).size());
        benchmark::DoNotOptimize(ecole.miroir->lister(QStringLiteral("creneaux"), e).size());
        benchmark::DoNotOptimize(ecole.miroir->lister(QStringLiteral("niveaux")).size());
        return banc::depuis_ms(t0);
    }
};

std::unique_ptr<Direction>& courant() {
    static std::unique_ptr<Direction> d;
    return d;
}

void BM_TableauDeBordDeLaDirection(benchmark::State& state) {
    if (!courant()) courant() = std::make_unique<Direction>();
    Direction& d = *courant();
    double total = 0, base = 0, resultat = 0, peuple = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        d.ecran->recharger();
        peuple += banc::depuis_ms(t0);
        QCoreApplication::processEvents();
        // The cards and charts replaced go as the event loop would take them: a bare
        // processEvents() outside of it never runs deferred deletes, and every fill left the
        // previous one's widgets under the screen, each fill slower than the one before.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const double ms = banc::depuis_ms(t0);
        if (d.objets_au_depart < 0) d.objets_au_depart = static_cast<double>(d.ecran->findChildren<QObject*>().size());
        // What was laid: figure cards (tens), chart cards, then the blocks shown (hundreds).
        resultat = static_cast<double>(d.ecran->cartes->nombre() * 10 + d.ecran->graphiques_haut->count() +
                                       d.ecran->graphiques_bas->count() + d.ecran->graphiques_suite->count() +
                                       100 * (!d.ecran->terrain->isHidden() + !d.ecran->echeancier->isHidden()));
        total += ms;
        base += d.lecture_du_miroir_ms();
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, base, "ms_lecture_miroir", 1000, resultat);
    state.counters["part_miroir"] = total > 0 ? base / total : 0;
    // The fill alone, before the window lays and paints what it placed.
    state.counters["ms_remplissage"] = peuple / static_cast<double>(state.iterations());
    // The screen's objects after the very first fill and now: equal when nothing piles up from one
    // fill (and one repetition) to the next.
    state.counters["objets_apres_le_premier"] = d.objets_au_depart;
    state.counters["objets_a_la_fin"] = static_cast<double>(d.ecran->findChildren<QObject*>().size());
}

}  // namespace

BENCHMARK(BM_TableauDeBordDeLaDirection)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return banc::principal_ecran(
        argc, argv,
        [] { ressource::poser_le_dossier_de_configuration(QDir::tempPath() + QStringLiteral("/banc-direction")); },
        [] { courant().reset(); });
}
