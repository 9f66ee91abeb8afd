// The class council page of the biggest class of the demo instance's large school (10,000 pupils
// by default, MIREVO_BANC_ELEVES=N), on report cards the instance itself drew up from its own
// marks: every class of the first school and year closed for the term of its compositions
// (POST /ressources/bulletins/arreter/), then the report cards pulled into the mirror as the
// synchronisation pulls them. Target: the page open under 0.5 s, the window never held over
// 100 ms meanwhile (`tenue_fenetre_max_ms`: the longest span between two ticks of a 20 ms timer of
// the window thread while the page opens; the page reads the mirror beside the window). Baseline
// of the same run: the mirror's listing of every report card of the school and year viewed (what
// the page reads), decoded.
#include "catalogue/ressources.h"
#include "commun/ecole.h"
#include "commun/ecran.h"
#include "commun/mesure.h"
#include "socle/valeurs.h"
#include "ui/enseignant/conseil.h"
#include "ui/ressource/ressource.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

int eleves_demandes() {
    const QByteArray n = qgetenv("MIREVO_BANC_ELEVES");
    return n.isEmpty() ? 10000 : n.toInt();
}

struct Conseil {
    banc::Ecole e{eleves_demandes()};
    QString ecole, classe, periode;
    long long effectif = 0;
    int arretes = 0;
    std::unique_ptr<ressource::EcranRessource> ecran;

    Conseil() {
        ecole = e.compte.ecoles.isEmpty() ? QString() : e.compte.ecoles.first().id;
        e.client->ecole = ecole;
        const QStringList an = e.annees();
        // Every class of the school and year closed for the term of its marks: the biggest class
        // is the one with the most report cards.
        for (const Json& c : e.miroir->lister(QStringLiteral("classes"), ecole, Json(), {}, std::nullopt, an)) {
            const QString id = valeurs::texte(valeurs::champ(c, "id"));
            const std::vector<Json> evaluations =
                e.miroir->lister(QStringLiteral("evaluations"), ecole, Json{{"classe", json::utf8(id)}}, {}, 1, an);
            if (evaluations.empty()) continue;
            const QString terme = valeurs::texte(valeurs::champ(evaluations.front(), "periode"));
            const Json reponse = e.client->post(QStringLiteral("/ressources/bulletins/arreter/"),
                                                Json{{"classe", json::utf8(id)}, {"periode", json::utf8(terme)}});
            const long long n = valeurs::entier_ou(valeurs::champ(reponse, "arretes"), 0);
            arretes += static_cast<int>(n);
            if (n > effectif) {
                effectif = n;
                classe = id;
                periode = terme;
            }
        }
        synchro::tirer(*e.client, *e.miroir, {QStringLiteral("bulletins")});
        std::fprintf(stderr, "[conseil] plus grande classe : %lld élèves ; %d bulletins arrêtés par l'instance\n",
                     effectif, arretes);
        ecran.reset(static_cast<ressource::EcranRessource*>(ressource::fabriquer(
            *ressources::trouver(QStringLiteral("bulletins")))(e.client.get(), &e.capacites, e.cache.get())));
        ecran->miroir = e.miroir.get();
        ecran->droits = e.compte.droits;
    }

    double lecture_du_miroir_ms() {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            e.miroir->lister(QStringLiteral("bulletins"), ecole, Json(), {}, std::nullopt, e.annees()));
        return banc::depuis_ms(t0);
    }
};

std::unique_ptr<Conseil>& courant() {
    static std::unique_ptr<Conseil> c;
    return c;
}

Conseil& conseil() {
    if (!courant()) courant() = std::make_unique<Conseil>();
    return *courant();
}

void BM_ConseilDeLaPlusGrandeClasse(benchmark::State& state) {
    Conseil& c = conseil();
    double total = 0, base = 0, lignes = 0, tenue_max = 0;
    for (auto _ : state) {
        // The window's answer: a 20 ms timer of its thread, the longest span between two of its
        // ticks (or from the start to the first, and from the last to the end).
        auto tic = std::chrono::steady_clock::now();
        QTimer sonde;
        sonde.setInterval(20);
        QObject::connect(&sonde, &QTimer::timeout, [&] {
            tenue_max = std::max(tenue_max, banc::depuis_ms(tic) - 20);
            tic = std::chrono::steady_clock::now();
        });
        sonde.start();
        tic = std::chrono::steady_clock::now();
        const auto t0 = std::chrono::steady_clock::now();
        conseil::PageConseil page(c.ecran.get(), c.classe, c.periode);
        const double ms = banc::depuis_ms(t0);
        tenue_max = std::max(tenue_max, banc::depuis_ms(tic) - 20);
        sonde.stop();
        lignes = static_cast<double>(page.bulletins.size());
        total += ms;
        base += c.lecture_du_miroir_ms();
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, base, "lecture_ms", 500, lignes);
    state.counters["tenue_fenetre_max_ms"] = std::max(0.0, tenue_max);
    state.counters["objectif_tenue_ms"] = 100;
    state.counters["effectif_classe"] = static_cast<double>(c.effectif);
    state.counters["bulletins_arretes"] = c.arretes;
}

}  // namespace

BENCHMARK(BM_ConseilDeLaPlusGrandeClasse)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return banc::principal_ecran(
        argc, argv,
        [] { ressource::poser_le_dossier_de_configuration(QDir::tempPath() + QStringLiteral("/banc-conseil-ecole")); },
        [] { courant().reset(); });
}
