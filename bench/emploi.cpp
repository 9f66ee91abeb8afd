// The dated timetable of a school of 60 classes, 1,500 weekly slots and 300 lesson changes:
// the whole school year unfolded for everybody (target 1 s), one week of one class and of
// everybody (10 ms), one day check and one week check of a proposal (20 ms). Baseline of the
// same run: a plain copy of the same rows.
#include "regles/emploi/occurrences.h"

#include <benchmark/benchmark.h>

#include "commun/mesure.h"

#include <QDate>
#include <QRandomGenerator>

#include <chrono>

namespace {

// Holds the rows that the measures below read: the constructor first draws the weekly slots, then
// builds each change from one of them, so the two loops can't be swapped.
struct Ecole {
    occurrences::Lignes creneaux, changements;

    Ecole() {
        // The fixed seed gives the same school on every run, which keeps timings comparable.
        // Adding, removing or moving a draw shifts all the later ones.
        QRandomGenerator hasard(60);
        const QStringList jours = occurrences::JOURS;
        // 60 classes, 25 slots each over six days: 1,500 weekly slots.
        for (int c = 0; c < 60; ++c) {
            for (int k = 0; k < 25; ++k) {
                // The day turns fastest and the hour moves on by two after six slots: k = 7 gives
                // day 1 at 09:00, k = 24 gives day 0 at 15:00. No two slots of a class overlap.
                const int jour = k % 6, heure = 7 + (k / 6) * 2;
                // Teachers are drawn without looking at their other slots, so one may hold two
                // classes at the same hour.
                const int prof = static_cast<int>(hasard.bounded(80));
                creneaux.push_back(Json{
                    {"id", "cr-" + std::to_string(c * 25 + k)},
                    {"jour", json::utf8(jours[jour])},
                    {"heure_debut", QStringLiteral("%1:00:00").arg(heure, 2, 10, QLatin1Char('0')).toStdString()},
                    {"heure_fin", QStringLiteral("%1:00:00").arg(heure + 2, 2, 10, QLatin1Char('0')).toStdString()},
                    {"classe", "cl-" + std::to_string(c)},
                    {"classe_nom", (c < 30 ? "6e " : "5e ") + std::to_string(c)},
                    {"matiere", "m-" + std::to_string(k % 9)},
                    {"matiere_nom", "Matière " + std::to_string(k % 9)},
                    {"enseignant", "e-" + std::to_string(prof)},
                    {"enseignant_nom", "Enseignant " + std::to_string(prof)},
                    {"salle", "S" + std::to_string(c)},
                    {"annee_scolaire", "an-1"},
                    {"valable_du", "2025-09-01"},
                    {"valable_au", "2026-06-30"}});
            }
        }
        for (int i = 0; i < 300; ++i) {
            // The reference stays valid because this loop adds only to the changes, never to the
            // slots.
            const Json& c = creneaux[hasard.bounded(static_cast<quint32>(creneaux.size()))];
            // The offset runs from 0 to 299, so the last possible date is 2026-06-27, within the
            // slots' validity. The date is not matched to the weekday of the slot drawn.
            const QDate d = QDate(2025, 9, 1).addDays(static_cast<int>(hasard.bounded(300)));
            changements.push_back(Json{{"id", "ch-" + std::to_string(i)},
                                       {"creneau", i % 10 == 0 ? Json("") : c["id"]},
                                       {"date", d.toString(Qt::ISODate).toStdString()},
                                       {"classe", c["classe"]},
                                       {"nature", i % 3 == 0 ? "annule" : "modifie"},
                                       {"salle", "T" + std::to_string(i % 7)},
                                       {"heure_debut", "10:00"},
                                       {"heure_fin", "11:00"}});
        }
    }
};

// Built on the first call and shared by every measure, so a calculation must leave the rows as it
// found them.
Ecole& ecole() {
    static Ecole e;
    return e;
}

// Times the copy (t0 to t1) and the calculation (t1 to t2) back to back in each iteration. The
// copy lives until the iteration ends, so freeing it counts in neither span.
template <class F> void mesurer(benchmark::State& state, double objectif_ms, F&& calcul) {
    Ecole& e = ecole();
    double total = 0, total_base = 0;
    std::size_t n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        occurrences::Lignes copie = e.creneaux;
        copie.insert(copie.end(), e.changements.begin(), e.changements.end());
        benchmark::DoNotOptimize(copie.data());
        const auto t1 = std::chrono::steady_clock::now();
        n = calcul(e);
        const auto t2 = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(t2 - t1).count();
        total += ms;
        total_base += std::chrono::duration<double, std::milli>(t1 - t0).count();
        // The library expects seconds here: 10 ms is passed as 0.01.
        state.SetIterationTime(ms / 1000.0);
    }
    // Both totals cover the same iterations, so their ratio is that of the means; n is the row
    // count of the last iteration.
    banc::rapporter(state, total, total_base, "ms_copie", objectif_ms, static_cast<double>(n));
}

void BM_AnneeDeToutLeMonde(benchmark::State& state) {
    mesurer(state, 1000, [](Ecole& e) {
        return occurrences::occurrences(e.creneaux, e.changements, QDate(2025, 9, 1), QDate(2026, 6, 30)).size();
    });
}

void BM_SemaineDeToutLeMonde(benchmark::State& state) {
    mesurer(state, 10, [](Ecole& e) {
        return occurrences::occurrences(e.creneaux, e.changements, QDate(2026, 1, 12), QDate(2026, 1, 17)).size();
    });
}

void BM_SemaineDUneClasse(benchmark::State& state) {
    Ecole& e = ecole();
    occurrences::Lignes classe;
    // The class's 25 slots are picked out before the timing starts, while the baseline still
    // copies the whole school.
    for (const Json& c : e.creneaux)
        if (c["classe"] == "cl-7") classe.push_back(c);
    mesurer(state, 10, [&classe](Ecole& ec) {
        return occurrences::occurrences(classe, ec.changements, QDate(2026, 1, 12), QDate(2026, 1, 17),
                                        QStringList{QStringLiteral("cl-7")}, {}, true, ec.creneaux)
            .size();
    });
}

void BM_ConflitsDUnJour(benchmark::State& state) {
    mesurer(state, 20, [](Ecole& e) {
        // cr-175 is the first slot of cl-7, since 7 * 25 + 0 = 175.
        return occurrences::conflits(e.creneaux, e.changements, QDate(2026, 1, 13), "09:00", "10:00", "cl-7", "e-3",
                                     QStringLiteral("S9"), QStringLiteral("cr-175"))
            .size();
    });
}

void BM_ConflitsDeLaSemaine(benchmark::State& state) {
    const Json propose{{"jour", "mardi"},     {"heure_debut", "09:00"}, {"heure_fin", "10:00"},      {"classe", "cl-7"},
                       {"enseignant", "e-3"}, {"salle", "S9"},          {"valable_du", "2026-01-12"}};
    // Only the weekly slots are passed, though the baseline copies the changes too.
    mesurer(state, 20, [&propose](Ecole& e) {
        return occurrences::conflits_de_la_semaine(e.creneaux, propose, QStringLiteral("cr-175")).size();
    });
}

}  // namespace

// Manual time keeps the baseline copy out of the reported time; every measure passed to mesurer
// needs it.
BENCHMARK(BM_AnneeDeToutLeMonde)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SemaineDeToutLeMonde)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SemaineDUneClasse)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConflitsDUnJour)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConflitsDeLaSemaine)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
