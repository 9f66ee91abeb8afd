// The home screen of the head of a large school, on the demo instance's own school of 10,000 and
// 20,000 pupils pulled into a mirror (bench/commun/ecole.h). Targets: the screen built in under
// 1 s through the running demo instance (its requests answered by the instance over loopback, as
// F5 asks them), in under 0.5 s from the kept copy (no network: the read cache), and under 30 MiB
// of peak memory added; the window never held over 100 ms at once meanwhile
// (`tenue_fenetre_max_ms`: the longest span between two ticks of a 20 ms timer of the window
// thread, less its 20 ms; the mirror's counts run beside it).
// Baseline of the same run: the mirror's listing (decoded) of the viewed year's receipts and
// absences, what a home that sums and counts rows one by one reads first.
#include "commun/ecole.h"
#include "commun/ecran.h"
#include "commun/mesure.h"
#include "commun/tenue.h"
#include "ui/enseignant/accueil.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <memory>

namespace {

struct Accueil {
    banc::Ecole ecole;
    std::unique_ptr<api::client::ClientApi> hors_ligne;
    std::unique_ptr<accueil::EcranAccueil> en_ligne;
    std::unique_ptr<accueil::EcranAccueil> sans_reseau;

    explicit Accueil(int eleves) : ecole(eleves) {
        en_ligne = ecran(ecole.client.get());
        en_ligne->recharger();  // keeps the server's answers in the read cache
        while (en_ligne->chiffres_en_attente()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        hors_ligne = std::make_unique<api::client::ClientApi>(ecole.instance.racine(), std::nullopt,
                                                              [](const api::client::Requete&) -> api::client::Reponse {
                                                                  throw HorsLigne(QStringLiteral("Pas de réseau."));
                                                              });
        hors_ligne->annee = ecole.client->annee;
        hors_ligne->ecole = ecole.client->ecole;
        sans_reseau = ecran(hors_ligne.get());
    }

    std::unique_ptr<accueil::EcranAccueil> ecran(api::client::ClientApi* c) {
        auto e = std::make_unique<accueil::EcranAccueil>(c, &ecole.capacites, ecole.cache.get());
        e->miroir = ecole.miroir.get();
        e->droits = ecole.compte.droits;
        e->resize(1280, 800);
        return e;
    }

    double lecture_entiere_ms() {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            ecole.miroir->lister(QStringLiteral("encaissements"), {}, Json(), {}, std::nullopt, ecole.annees()));
        benchmark::DoNotOptimize(
            ecole.miroir->lister(QStringLiteral("absences"), {}, Json(), {}, std::nullopt, ecole.annees()));
        return banc::depuis_ms(t0);
    }
};

std::unique_ptr<Accueil>& courant() {
    static std::unique_ptr<Accueil> a;
    return a;
}

std::unique_ptr<Accueil>& accueil_de(int eleves) {
    std::unique_ptr<Accueil>& a = courant();
    static int n = 0;
    if (!a || n != eleves) {
        a.reset();
        a = std::make_unique<Accueil>(eleves);
        n = eleves;
    }
    return a;
}

// One build of the screen, until its figures are shown (the mirror counts them beside the
// window, which turns its event loop meanwhile); its time, the figures it shows, and the longest
// the window was held at once meanwhile.
double construire(accueil::EcranAccueil& e, double& cartes, double& tenue_ms) {
    double ms = 0;
    tenue_ms = std::max(tenue_ms, banc::plus_longue_tenue_ms([&] {
                            const auto t0 = std::chrono::steady_clock::now();
                            e.recharger();
                            while (e.chiffres_en_attente()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                            ms = banc::depuis_ms(t0);
                        }));
    cartes = static_cast<double>(e.bord->nombre());
    return ms;
}

void mesurer(benchmark::State& state, bool en_ligne) {
    Accueil& a = *accueil_de(static_cast<int>(state.range(0)));
    accueil::EcranAccueil& e = en_ligne ? *a.en_ligne : *a.sans_reseau;
    double total = 0, base = 0, cartes = 0, ajout_max = 0, tenue_ms = 0;
    banc::Durees durees;
    for (auto _ : state) {
        const double avant = banc::memoire_mib();
        banc::oublier_le_pic();
        const double ms = construire(e, cartes, tenue_ms);
        ajout_max = std::max(ajout_max, banc::pic_mib() - avant);
        total += ms;
        durees.ajouter(ms);
        base += a.lecture_entiere_ms();
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, base, "lecture_entiere_ms", en_ligne ? 1000 : 500, cartes);
    durees.poser(state);
    state.counters["pic_ajoute_mib"] = ajout_max;
    state.counters["objectif_pic_mib"] = 30;
    state.counters["tenue_fenetre_max_ms"] = tenue_ms;
    state.counters["objectif_tenue_ms"] = 100;
    state.counters["eleves_miroir"] =
        static_cast<double>(a.ecole.miroir->compter(QStringLiteral("eleves"), {}, Json(), a.ecole.annees()));
}

void BM_AccueilParLInstance(benchmark::State& state) { mesurer(state, true); }
void BM_AccueilDepuisLaCopieGardee(benchmark::State& state) { mesurer(state, false); }

}  // namespace

BENCHMARK(BM_AccueilParLInstance)->Arg(10000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccueilDepuisLaCopieGardee)->Arg(10000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccueilParLInstance)->Arg(20000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccueilDepuisLaCopieGardee)->Arg(20000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return banc::principal_ecran(
        argc, argv,
        [] { ressource::poser_le_dossier_de_configuration(QDir::tempPath() + QStringLiteral("/banc-accueil")); },
        [] { courant().reset(); });
}
