// A change of school on the large lists, as the window lives it: the pupils list and
// « Encaissements » of the demo instance's school (`MIREVO_BANC_ELEVES`, 20,000 pupils by default),
// each screen shown and loaded for one school then the other, in turn. Measured: the time from the
// change to the table drawn, and the window's longest hold meanwhile (the longest gap between two
// turns of a call posted every 20 ms, less its 20 ms); and a key typed in the pupils field, once
// its pause is over. Targets: a hold of 100 ms at most. Baseline of the same run: the mirror's own
// read of the rows the screen shows, decoded, on the same thread.
#include "catalogue/ressources.h"
#include "commun/ecole.h"
#include "commun/ecran.h"
#include "commun/mesure.h"
#include "commun/tenue.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/ressource/ressource.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTableWidget>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

int eleves() {
    const int n = qEnvironmentVariableIntValue("MIREVO_BANC_ELEVES");
    return n > 0 ? n : 20000;
}

banc::Ecole& ecole() {
    static banc::Ecole e(eleves());
    return e;
}

// The schools of the mirror, the largest first.
QStringList ecoles() {
    banc::Ecole& e = ecole();
    std::vector<std::pair<long long, QString>> par_taille;
    for (const Json& l : e.miroir->lister(QStringLiteral("ecoles"))) {
        const QString id = valeurs::texte_de(l, "id");
        par_taille.emplace_back(-e.miroir->compter(QStringLiteral("eleves"), id, Json(), e.annees()), id);
    }
    std::sort(par_taille.begin(), par_taille.end());
    QStringList r;
    for (const auto& [n, id] : par_taille) r << id;
    return r;
}

void changer_d_ecole(benchmark::State& state, const QString& nom) {
    banc::Ecole& e = ecole();
    const QStringList deux = ecoles();
    if (deux.size() < 2) {
        state.SkipWithError("the demo instance serves fewer than two schools");
        return;
    }
    const ressources::Ressource* r = ressources::trouver(nom);
    if (!r) {
        state.SkipWithError("no such resource");
        return;
    }
    auto ecran = std::make_unique<ressource::EcranRessource>(*r, e.client.get(), nullptr);
    ecran->miroir = e.miroir.get();
    ecran->resize(1280, 800);
    ecran->show();
    e.client->ecole = deux[1];
    ecran->charger();
    QCoreApplication::processEvents();
    double total = 0, total_base = 0, tenue = 0, lignes = 0;
    int tour = 0;
    for (auto _ : state) {
        const QString vers = deux[tour++ % 2];
        e.client->ecole = vers;
        double ms = 0;
        const double t = banc::plus_longue_tenue_ms([&] {
            const auto t0 = std::chrono::steady_clock::now();
            ecran->charger();
            ms = banc::depuis_ms(t0);
            QCoreApplication::processEvents();
        });
        tenue = std::max(tenue, t);
        lignes = ecran->tableau->rowCount();
        total += ms;
        const auto t0 = std::chrono::steady_clock::now();
        const std::vector<Json> lues =
            e.miroir->lister(nom, r->par_ecole ? vers : QString(), Json(), r->ordre, miroir::MAX_LIGNES, e.annees());
        benchmark::DoNotOptimize(lues.size());
        total_base += banc::depuis_ms(t0);
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, total_base, "ms_lecture_du_miroir", 100, lignes);
    state.counters["tenue_max_ms"] = tenue;
    state.counters["memoire_mib"] = banc::memoire_mib();
}

void BM_ChangementDEcoleEleves(benchmark::State& state) { changer_d_ecole(state, QStringLiteral("eleves")); }
void BM_ChangementDEcoleEncaissements(benchmark::State& state) {
    changer_d_ecole(state, QStringLiteral("encaissements"));
}

// A key typed in the pupils field of the largest school, its pause over: the text of the field
// changed (one letter, then two, then none, in turn) and the table drawn again for it, against the
// same baseline. Measured: the time to the table drawn and the window's longest hold.
void BM_FrappeDansLeChampDesEleves(benchmark::State& state) {
    banc::Ecole& e = ecole();
    const QStringList deux = ecoles();
    const ressources::Ressource* r = ressources::trouver(QStringLiteral("eleves"));
    if (deux.isEmpty() || !r) {
        state.SkipWithError("no school or no pupils list");
        return;
    }
    auto ecran = std::make_unique<ressource::EcranRessource>(*r, e.client.get(), nullptr);
    ecran->miroir = e.miroir.get();
    ecran->resize(1280, 800);
    ecran->show();
    e.client->ecole = deux[0];
    ecran->charger();
    QCoreApplication::processEvents();
    const QStringList textes = {QStringLiteral("a"), QStringLiteral("ar"), QString()};
    double total = 0, total_base = 0, tenue = 0, lignes = 0;
    int tour = 0;
    for (auto _ : state) {
        const QString texte = textes[tour++ % textes.size()];
        double ms = 0;
        tenue = std::max(tenue, banc::plus_longue_tenue_ms([&] {
                             const auto t0 = std::chrono::steady_clock::now();
                             ecran->recherche->setText(texte);
                             QCoreApplication::processEvents();
                             ms = banc::depuis_ms(t0);
                         }));
        lignes = ecran->tableau->rowCount();
        total += ms;
        const auto t0 = std::chrono::steady_clock::now();
        const std::vector<Json> lues =
            e.miroir->lister(QStringLiteral("eleves"), deux[0], Json(), r->ordre, miroir::MAX_LIGNES, e.annees());
        benchmark::DoNotOptimize(lues.size());
        total_base += banc::depuis_ms(t0);
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, total_base, "ms_lecture_du_miroir", 100, lignes);
    state.counters["tenue_max_ms"] = tenue;
}

}  // namespace

BENCHMARK(BM_FrappeDansLeChampDesEleves)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangementDEcoleEleves)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangementDEcoleEncaissements)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return banc::principal_ecran(argc, argv, [] {
        ressource::poser_le_dossier_de_configuration(QDir::tempPath() + QStringLiteral("/banc-changement-d-ecole"));
        ecole();
    });
}
