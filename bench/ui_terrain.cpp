// The workstation as a school meets it: one slow core, a school of 20,000 pupils
// (`mirevo-instance --eleves 20000`) over loopback. The whole window is driven offscreen: signed
// in, then timed from the unlock code typed to the workspace shown (`espace_s`, target under 3 s)
// and to the end of the whole first download (`chargement_s`, target under 6 s), with the
// process's peak resident memory over that span (`pic_mo`, target under 250 MB).
// Baseline of the same run, on the same core: the rows the download stored (resource, id and the
// JSON text) written by bare prepared INSERTs into a fresh SQLite file without index, one
// transaction per 500 rows (`brut_s`); `ratio_espace` and `ratio_chargement` are the two spans
// over it. `cpu_espace_s` and `cpu_chargement_s` are the processor time the process spent over
// the same spans: on a shared machine the wall times also count the waits for the core.
// `attente_fenetre_max_ms` is the longest the window left a timer of 20 ms waiting over the whole
// span (target under 100 ms: the window answers throughout the download).
//
// The process pins itself to the first core it may use once the instance has started on the
// others (so `taskset -c 0` is not needed, and the instance is not squeezed onto the same core).
// Arguments after Google Benchmark's own: `--eleves N` (default 20000).
#include "api/trousseau.h"
#include "stockage/base.h"
#include "stockage/config.h"
#include "stockage/miroir.h"
#include "ui/cadre/chargement.h"
#include "ui/cadre/connexion.h"
#include "ui/cadre/espace.h"
#include "ui/cadre/fenetre.h"
#include "ui/cadre/verrou.h"

#include <benchmark/benchmark.h>

#include "commun/ecran.h"
#include "commun/fenetre_au_code.h"
#include "commun/instance.h"
#include "commun/premier_chargement.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <malloc.h>
#include <sched.h>
#include <time.h>

namespace {

int eleves = 20000;
int coeur = -1;

// The instance on every core but the one the workstation will take.
void hors_du_coeur() { banc::hors_du_coeur(coeur); }

double pic_mo() {
    std::ifstream f("/proc/self/status");
    std::string ligne;
    while (std::getline(f, ligne))
        if (ligne.rfind("VmHWM:", 0) == 0) return std::stod(ligne.substr(6)) / 1024.0;
    return 0;
}

void remettre_le_pic() {
    ::malloc_trim(0);
    using Mallctl = int (*)(const char*, void*, size_t*, void*, size_t);
    if (const auto mallctl = reinterpret_cast<Mallctl>(::dlsym(RTLD_DEFAULT, "mallctl")))
        mallctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
}

template <class T> T* page(Fenetre& f) { return qobject_cast<T*>(f.pages->currentWidget()); }

using banc::attendre;
using banc::processeur_s;

void BM_CodeEspaceEtPremierChargement(benchmark::State& state) {
    static banc::Instance instance(eleves, hors_du_coeur);
    if (!instance.pret()) {
        state.SkipWithError("L'instance de démonstration n'a pas démarré.");
        return;
    }
    static bool epingle = banc::sur_le_coeur(coeur);
    api::trousseau::poser_magasin(std::make_shared<banc::MagasinSimple>());
    double t_espace = 0, t_total = 0, t_brut = 0, pic = 0, cpu_espace = 0, cpu_total = 0, attente_max = 0;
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
        remettre_le_pic();
        // The window's answer: a timer of 20 ms on its thread, the longest span between two of
        // its ticks from the unlock code to the end of the download being the longest a key or a
        // click would have waited.
        QTimer sonde;
        sonde.setInterval(20);
        auto tic = std::chrono::steady_clock::now();
        double plus_longue = 0;
        QObject::connect(&sonde, &QTimer::timeout, [&] {
            const auto maintenant = std::chrono::steady_clock::now();
            const double ecart = std::chrono::duration<double, std::milli>(maintenant - tic).count();
            if (ecart > 100 && qEnvironmentVariableIsSet("MIREVO_BANC_TROUS"))
                fprintf(stderr, "TROU %.6f %.6f\n", std::chrono::duration<double>(tic.time_since_epoch()).count(),
                        std::chrono::duration<double>(maintenant.time_since_epoch()).count());
            plus_longue = std::max(plus_longue, ecart);
            tic = maintenant;
        });
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = processeur_s();
        tic = t0;
        sonde.start();
        code->valider();
        if (!attendre([&] { return page<espace::Espace>(*fenetre) != nullptr; })) {
            state.SkipWithError("L'espace ne s'est pas ouvert.");
            return;
        }
        const auto t1 = std::chrono::steady_clock::now();
        const double c1 = processeur_s();
        espace::Espace* espace = page<espace::Espace>(*fenetre);
        auto* premier = qobject_cast<chargement::Telechargement*>(espace->fil_synchro.data());
        if (premier && !attendre([&] { return !chargement::en_cours(QPointer<QThread>(premier)); })) {
            state.SkipWithError("Le premier chargement n'a pas fini.");
            return;
        }
        const auto t2 = std::chrono::steady_clock::now();
        const double c2 = processeur_s();
        sonde.stop();
        attente_max = std::max(attente_max, plus_longue);
        cpu_espace += c1 - c0;
        cpu_total += c2 - c0;
        pic = std::max(pic, pic_mo());
        t_espace += std::chrono::duration<double>(t1 - t0).count();
        t_total += std::chrono::duration<double>(t2 - t0).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());

        const std::vector<banc::Stockee> stockees =
            banc::lignes_stockees(dossier.path(), fenetre->compte, fenetre->capacites.ressources);
        lignes = static_cast<long long>(stockees.size());
        t_brut += banc::inserts_bruts_s(stockees);
        fenetre->close();
        fenetre.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["un_coeur"] = epingle ? 1 : 0;
    state.counters["lignes"] = static_cast<double>(lignes);
    state.counters["espace_s"] = t_espace / n;
    state.counters["objectif_espace_s"] = 3;
    state.counters["chargement_s"] = t_total / n;
    state.counters["objectif_chargement_s"] = 6;
    state.counters["cpu_espace_s"] = cpu_espace / n;
    state.counters["cpu_chargement_s"] = cpu_total / n;
    state.counters["brut_s"] = t_brut / n;
    state.counters["ratio_espace"] = t_espace / t_brut;
    state.counters["ratio_chargement"] = t_total / t_brut;
    state.counters["attente_fenetre_max_ms"] = attente_max;
    state.counters["objectif_attente_ms"] = 100;
    state.counters["pic_mo"] = pic;
    state.counters["plafond_mo"] = 250;
}

}  // namespace

BENCHMARK(BM_CodeEspaceEtPremierChargement)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--eleves") eleves = std::max(1, std::atoi(argv[i + 1]));
    coeur = banc::premier_coeur();
    QApplication application(argc, argv);
    banc::poser_le_fil_de_la_fenetre();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    banc::lever_le_fil_de_la_fenetre();
    return 0;
}
