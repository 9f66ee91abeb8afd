// The first fill of a school of 5000 pupils (`mirevo-instance --eleves 5000`) over loopback: the
// snapshot stream read line by line into a fresh mirror. Baseline of the same run: the same rows
// (resource, id and the JSON text the mirror stored) written by bare prepared INSERTs into a table
// without index, on the mirror's own connection (same base, same settings), one transaction per
// 500 rows as the stream commits its batches.
// Counters: `lignes_par_s` (the stream), `lignes_par_s_brut` (the baseline), `ratio` (target at
// least 0.40) and `pic_mo`, the process's peak resident memory during the fill (target under
// 300 MB; the peak is reset before each fill). For the reading of the figures, the mirror's own
// writes of the fill are measured alone on the same rows: into a fresh mirror, each resource as the
// fill writes it (the indexes of a large table put off until its end, batches of 500 rows of one
// generation each in its transaction, the purge and the indexes built again at the end), the rows
// prepared beforehand as the fill's decoding threads prepare them (`lignes_par_s_ecriture`); and
// `part_hors_ecriture`, the share of the fill's time spent elsewhere than in those writes (waiting
// for the stream, reading and decoding it where they do not overlap the writes).
#include "synchro/instantane.h"
#include "api/capacites.h"
#include "api/client.h"
#include "stockage/base.h"
#include "stockage/config.h"
#include "stockage/miroir.h"
#include "synchro/synchro.h"

#include <benchmark/benchmark.h>

#include "commun/instance.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <malloc.h>

namespace {

constexpr int ELEVES = 5000;
constexpr int LOT = 500;

// The peak resident size of the process, in MB (VmHWM), and its reset to the current size.
double pic_mo() {
    std::ifstream f("/proc/self/status");
    std::string ligne;
    while (std::getline(f, ligne)) {
        if (ligne.rfind("VmHWM:", 0) == 0) return std::stod(ligne.substr(6)) / 1024.0;
    }
    return 0;
}
void remettre_le_pic() {
    // What the previous iteration freed goes back to the system first: with glibc's allocator,
    // and with jemalloc's when the process runs on it (its freed pages otherwise stay resident
    // for a while and would count in the next fill's peak).
    ::malloc_trim(0);
    using Mallctl = int (*)(const char*, void*, size_t*, void*, size_t);
    if (const auto mallctl = reinterpret_cast<Mallctl>(::dlsym(RTLD_DEFAULT, "mallctl"))) {
        mallctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);  // 4096: every arena
    }
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
}

struct Stockee {
    std::string ressource;
    std::string id;
    std::string charge;
};

std::vector<Stockee> lignes_stockees(miroir::Miroir& m, const QStringList& ressources) {
    std::vector<Stockee> lignes;
    for (const QString& r : ressources) {
        base::Requete q =
            m.connexion().preparer("SELECT id, charge FROM " + m.table(r).toStdString() + " ORDER BY rowid");
        while (q.pas()) lignes.push_back({r.toStdString(), std::string(q.texte(0)), std::string(q.texte(1))});
    }
    return lignes;
}

void BM_PremierRemplissageParInstantane(benchmark::State& state) {
    static banc::Instance instance(ELEVES);
    if (!instance.pret()) {
        state.SkipWithError("L'instance de démonstration n'a pas démarré.");
        return;
    }
    api::client::ClientApi client(instance.racine());
    client.connecter(config::DEMO_IDENTIFIANT, config::DEMO_MOT_DE_PASSE);
    const QStringList ressources =
        capacites::depuis_reponse(client.get(QStringLiteral("/capacites/"), {}, false)).ressources;

    double t_flux = 0;
    double t_brut = 0;
    double t_miroir = 0;
    double pic = 0;
    long long lignes = 0;
    for (auto _ : state) {
        QTemporaryDir dossier;
        miroir::Miroir m(dossier.path(), QStringLiteral("127.0.0.1|direction"));
        remettre_le_pic();
        synchro::Rapport rapport;
        const auto t0 = std::chrono::steady_clock::now();
        const bool fini = instantane::charger(client, m, ressources, rapport);
        const auto t1 = std::chrono::steady_clock::now();
        pic = std::max(pic, pic_mo());
        if (!fini || rapport.tirees == 0) {
            state.SkipWithError("Le flux n'est pas allé au bout.");
            return;
        }
        lignes = rapport.tirees;
        t_flux += std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());

        // The baseline: the same texts, bare, on the same connection.
        const std::vector<Stockee> stockees = lignes_stockees(m, ressources);
        base::Connexion& brute = m.connexion();
        brute.executer("CREATE TABLE brute (ressource TEXT, id TEXT, charge TEXT)");
        const auto t2 = std::chrono::steady_clock::now();
        for (size_t debut = 0; debut < stockees.size(); debut += LOT) {
            brute.transaction([&] {
                base::Requete insertion = brute.preparer("INSERT INTO brute (ressource, id, charge) VALUES (?, ?, ?)");
                for (size_t i = debut; i < std::min(stockees.size(), debut + LOT); ++i) {
                    insertion.lier_statique(1, stockees[i].ressource)
                        .lier_statique(2, stockees[i].id)
                        .lier_statique(3, stockees[i].charge);
                    insertion.executer();
                    insertion.reinitialiser();
                }
            });
        }
        const auto t3 = std::chrono::steady_clock::now();
        t_brut += std::chrono::duration<double>(t3 - t2).count();

        // The mirror's writes alone: the same rows, prepared beforehand, written as the fill writes.
        std::vector<std::pair<QString, std::vector<std::vector<miroir::LignePreparee>>>> preparees;
        for (const QString& r : ressources) {
            const std::vector<Json> rangees = m.lister(r);
            auto& lots = preparees.emplace_back(r, std::vector<std::vector<miroir::LignePreparee>>()).second;
            for (size_t debut = 0; debut < rangees.size(); debut += LOT) {
                const Json lot(std::vector<Json>(
                    rangees.begin() + static_cast<std::ptrdiff_t>(debut),
                    rangees.begin() + static_cast<std::ptrdiff_t>(std::min(rangees.size(), debut + LOT))));
                lots.push_back(miroir::preparer(r, lot));
            }
        }
        QTemporaryDir autre;
        miroir::Miroir seul(autre.path(), QStringLiteral("127.0.0.1|direction"));
        const auto t4 = std::chrono::steady_clock::now();
        for (const auto& [r, lots] : preparees) {
            const bool differe = lots.size() > 1 && seul.differer_les_index(r);
            for (const auto& lot : lots) seul.transaction([&] { seul.poser_preparees(r, lot, false, 1); });
            seul.transaction([&] {
                seul.purger_non_revus(r, 1);
                if (differe) seul.retablir_les_index(r);
            });
        }
        const auto t5 = std::chrono::steady_clock::now();
        t_miroir += std::chrono::duration<double>(t5 - t4).count();
    }
    const double n = static_cast<double>(lignes) * static_cast<double>(state.iterations());
    state.counters["lignes"] = static_cast<double>(lignes);
    state.counters["lignes_par_s"] = n / t_flux;
    state.counters["lignes_par_s_brut"] = n / t_brut;
    state.counters["ratio"] = t_brut / t_flux;
    state.counters["lignes_par_s_ecriture"] = n / t_miroir;
    state.counters["part_hors_ecriture"] = (t_flux - t_miroir) / t_flux;
    state.counters["objectif"] = 0.40;
    state.counters["pic_mo"] = pic;
    state.counters["plafond_mo"] = 300;
}

}  // namespace

BENCHMARK(BM_PremierRemplissageParInstantane)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
