// The pupils list of a large school as the demo instance serves it (20,000 pupils, pulled into a
// mirror by bench/commun/ecole.h: rows without a top-level year, their years in `par_annee`):
// the capped list of the first school and the viewed year in the catalogue's order ("nom"), and
// its count. Target: each within 2 times its baseline.
// Baselines of the same run: a plain indexed SELECT of the same rows (the list's rows by their
// identifiers), decoded the way the list decodes them (`miroir::relire`: the same decoder on the
// same helper threads), and a plain indexed count of the school's rows.
#include "commun/ecole.h"
#include "commun/mesure.h"
#include "stockage/base.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

namespace {

int eleves_demandes() {
    const QByteArray n = qgetenv("MIREVO_BANC_ELEVES");
    return n.isEmpty() ? 20000 : n.toInt();
}

banc::Ecole& ecole() {
    static banc::Ecole e(eleves_demandes());
    return e;
}

QString premiere_ecole(banc::Ecole& e) { return e.compte.ecoles.isEmpty() ? QString() : e.compte.ecoles.first().id; }

// The same rows, by a plain indexed SELECT on their identifiers, decoded as the list decodes.
double base_des_memes_lignes_ms(miroir::Miroir& m, const std::vector<Json>& lignes) {
    Json ids = Json::array();
    for (const Json& l : lignes) ids.push_back(l.value("id", Json()));
    const auto t0 = std::chrono::steady_clock::now();
    base::Requete r = m.connexion().preparer(
        "SELECT charge FROM r_eleves WHERE n_compte = (SELECT numero FROM numeros_de_compte WHERE compte = ?1) "
        "AND id IN (SELECT value FROM json_each(?2))");
    r.lier(1, json::utf8(ecole().cle)).lier(2, ids.dump());
    std::vector<std::string> charges;
    while (r.pas()) charges.emplace_back(r.texte(0));
    const std::vector<Json> lues = miroir::relire(charges);
    benchmark::DoNotOptimize(lues);
    return banc::depuis_ms(t0);
}

void BM_ListerLesElevesDeLAnnee(benchmark::State& state) {
    banc::Ecole& e = ecole();
    const QString ec = premiere_ecole(e);
    double total = 0, base = 0, n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<Json> lignes = e.miroir->lister(QStringLiteral("eleves"), ec, Json(), QStringLiteral("nom"),
                                                    miroir::MAX_LIGNES, e.annees());
        const double ms = banc::depuis_ms(t0);
        n = static_cast<double>(lignes.size());
        total += ms;
        base += base_des_memes_lignes_ms(*e.miroir, lignes);
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, base, "select_memes_lignes_decodees_ms", 0, n);
    state.counters["objectif_ratio"] = 2;
}

void BM_CompterLesElevesDeLAnnee(benchmark::State& state) {
    banc::Ecole& e = ecole();
    const QString ec = premiere_ecole(e);
    double total = 0, base = 0, n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        n = static_cast<double>(e.miroir->compter(QStringLiteral("eleves"), ec, Json(), e.annees()));
        const double ms = banc::depuis_ms(t0);
        total += ms;
        const auto t1 = std::chrono::steady_clock::now();
        base::Requete r = e.miroir->connexion().preparer(
            "SELECT count(*) FROM r_eleves WHERE n_compte = (SELECT numero FROM numeros_de_compte WHERE compte = ?1) "
            "AND ecole_id = ?2");
        r.lier(1, json::utf8(e.cle)).lier(2, ec);
        benchmark::DoNotOptimize(r.pas() ? r.entier(0) : 0);
        base += banc::depuis_ms(t1);
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, base, "count_indexe_ms", 0, n);
    state.counters["objectif_ratio"] = 2;
    state.counters["eleves_ecole"] = static_cast<double>(e.miroir->compter(QStringLiteral("eleves"), ec));
}

}  // namespace

BENCHMARK(BM_ListerLesElevesDeLAnnee)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompterLesElevesDeLAnnee)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
