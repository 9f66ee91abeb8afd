// The pupils of a large school as the demo instance serves them (20,000 pupils by default,
// MIREVO_BANC_ELEVES=N), in two parts.
//
// The first download on one slow core, as a person waits for it: the whole window driven
// offscreen (signed in, the unlock code typed), timed from the code to the end of the download
// (`chargement_s`), the process pinned to one core once the instance has started on the others.
// Baseline of the same run, on the same core: the rows the download stored (resource, id and the
// JSON text) written by bare prepared INSERTs into a fresh SQLite file without index, one
// transaction per 500 rows (`inserts_bruts_s`); `ratio` is the download over it (target 2.5 at
// most). `tenue_fin_ms` is the window's longest hold at the download's end (from its last second
// until the home, redrawn for the school now there, shows its figures; target 100 ms at most),
// `tenue_max_ms` the longest over the whole span.
//
// Then, on the same core, the mirror's reads of them (the rows without a top-level year, their
// years in `par_annee`): the capped list of the first school and the viewed year in the
// catalogue's order ("nom"), and its count. Target: each within 2 times its baseline. Baselines of the same run: a
// plain indexed SELECT of the same rows (the list's rows by their identifiers), decoded the way
// the list decodes them (`miroir::relire`), and a plain indexed count of the school's rows.
#include "commun/ecole.h"
#include "commun/ecran.h"
#include "commun/fenetre_au_code.h"
#include "commun/instance.h"
#include "commun/mesure.h"
#include "commun/premier_chargement.h"
#include "stockage/base.h"
#include "stockage/config.h"
#include "ui/cadre/chargement.h"
#include "ui/cadre/connexion.h"
#include "ui/cadre/espace.h"
#include "ui/cadre/fenetre.h"
#include "ui/cadre/verrou.h"
#include "ui/enseignant/accueil.h"
#include "ui/kit/ecran.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QStackedWidget>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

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

namespace {

int coeur = 0;

template <class T> T* page(Fenetre& f) { return qobject_cast<T*>(f.pages->currentWidget()); }

// The first download into a fresh folder, from the unlock code to its end, then the home redrawn.
void BM_PremierChargementSurUnCoeur(benchmark::State& state) {
    static banc::Instance instance(eleves_demandes(), [] { banc::hors_du_coeur(coeur); });
    if (!instance.pret()) {
        state.SkipWithError("L'instance de démonstration n'a pas démarré.");
        return;
    }
    static const bool epingle = banc::sur_le_coeur(coeur);
    api::trousseau::poser_magasin(std::make_shared<banc::MagasinSimple>());
    double total = 0, brut = 0, cpu = 0, tenue_fin = 0, tenue_max = 0;
    banc::Durees durees, bruts;
    long long lignes = 0;
    for (auto _ : state) {
        QTemporaryDir dossier;
        banc::FenetreAuCode au_code = banc::fenetre_au_code(instance.adresse(), dossier.path());
        if (au_code.faute) {
            state.SkipWithError(au_code.faute);
            return;
        }
        std::unique_ptr<Fenetre> fenetre = std::move(au_code.fenetre);
        ui::verrou::EcranVerrou* code = au_code.code;
        // The window's answer: every gap between two ticks of a 20 ms timer of its thread, with
        // its end, so that the holds of the download's end are told from the others.
        std::vector<std::pair<std::chrono::steady_clock::time_point, double>> ecarts;
        QTimer sonde;
        sonde.setInterval(20);
        auto tic = std::chrono::steady_clock::now();
        QObject::connect(&sonde, &QTimer::timeout, [&] {
            const auto maintenant = std::chrono::steady_clock::now();
            ecarts.emplace_back(maintenant, std::chrono::duration<double, std::milli>(maintenant - tic).count() - 20);
            tic = maintenant;
        });
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = banc::processeur_s();
        tic = t0;
        sonde.start();
        code->valider();
        if (!banc::attendre([&] { return page<espace::Espace>(*fenetre) != nullptr; })) {
            state.SkipWithError("L'espace ne s'est pas ouvert.");
            return;
        }
        espace::Espace* espace = page<espace::Espace>(*fenetre);
        auto* premier = qobject_cast<chargement::Telechargement*>(espace->fil_synchro.data());
        if (premier && !banc::attendre([&] { return !chargement::en_cours(QPointer<QThread>(premier)); })) {
            state.SkipWithError("Le premier chargement n'a pas fini.");
            return;
        }
        const auto t1 = std::chrono::steady_clock::now();
        const double c1 = banc::processeur_s();
        // The end: the home redrawn for the whole school, then half a second more of the window.
        banc::attendre(
            [&] {
                auto* ecran = qobject_cast<ecran::EcranMetier*>(espace->ecran_courant());
                auto* accueil = qobject_cast<accueil::EcranAccueil*>(espace->ecran_courant());
                return !ecran || (!ecran->en_chargement() && !(accueil && accueil->chiffres_en_attente()));
            },
            60000);
        const auto t2 = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        banc::attendre([&] { return std::chrono::steady_clock::now() >= t2; });
        sonde.stop();
        ecarts.emplace_back(std::chrono::steady_clock::now(),
                            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tic).count());
        for (const auto& [fin, ms] : ecarts) {
            tenue_max = std::max(tenue_max, ms);
            if (fin >= t1 - std::chrono::seconds(1)) tenue_fin = std::max(tenue_fin, ms);
        }
        const double s = std::chrono::duration<double>(t1 - t0).count();
        total += s;
        durees.ajouter(s);
        cpu += c1 - c0;
        state.SetIterationTime(s);

        const std::vector<banc::Stockee> stockees =
            banc::lignes_stockees(dossier.path(), fenetre->compte, fenetre->capacites.ressources);
        lignes = static_cast<long long>(stockees.size());
        const double b = banc::inserts_bruts_s(stockees);
        brut += b;
        bruts.ajouter(b);
        std::fprintf(stderr, "[premier chargement] %.2f s, %lld lignes\n", s, lignes);
        fenetre->close();
        fenetre.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["un_coeur"] = epingle ? 1 : 0;
    state.counters["lignes"] = static_cast<double>(lignes);
    state.counters["chargement_s"] = total / n;
    state.counters["cpu_chargement_s"] = cpu / n;
    state.counters["inserts_bruts_s"] = brut / n;
    state.counters["ratio"] = brut > 0 ? total / brut : 0;
    state.counters["objectif_ratio"] = 2.5;
    durees.poser(state, "chargement_s");
    bruts.poser(state, "inserts_bruts_s");
    state.counters["tenue_fin_ms"] = std::max(0.0, tenue_fin);
    state.counters["tenue_max_ms"] = std::max(0.0, tenue_max);
    state.counters["objectif_tenue_ms"] = 100;
}

}  // namespace

// First: it pins the process to one core, for the rest of the run too (a thread made before would
// not follow).
BENCHMARK(BM_PremierChargementSurUnCoeur)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListerLesElevesDeLAnnee)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompterLesElevesDeLAnnee)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    coeur = banc::premier_coeur();
    return banc::principal_ecran(argc, argv);
}
