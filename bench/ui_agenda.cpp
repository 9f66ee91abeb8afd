// The agenda of everybody: a school of 60 classes and 1,500 weekly slots, the dated week of
// every class (about 1,500 blocks in tracks over six columns) tinted by class, painted into a
// 1,280 × 900 image (target 100 ms). Baseline of the same run: the paint of the same agenda
// with no lesson (header, hour scale, today's marking), `ms_grille_vide`.
#include "regles/emploi/occurrences.h"
#include "ui/enseignant/calendrier.h"
#include "ui/kit/theme.h"

#include <benchmark/benchmark.h>

#include "commun/ecran.h"
#include "commun/mesure.h"

#include <QApplication>
#include <QImage>
#include <QRandomGenerator>

#include <chrono>

namespace {

// Times the painting of one crowded weekly agenda against the same agenda without lessons. A
// generated school supplies the weekly slots and a rank for each class; the slots are expanded
// into dated lessons for one week and given to one of two equally configured widgets. Each
// iteration renders the empty widget, then the full one, into a shared image, and only the full
// paint counts as the iteration's time.
struct Ecole {
    occurrences::Lignes creneaux;
    QHash<QString, int> rangs;

    Ecole() {
        // The fixed seed repeats the same draws on each run; adding or reordering a draw below
        // changes the whole timetable.
        QRandomGenerator hasard(60);
        const QStringList jours = occurrences::JOURS;
        for (int c = 0; c < 60; ++c) {
            rangs.insert(QStringLiteral("cl-%1").arg(c), c);
            // 25 slots a week, spread over six days from 07:00 to 17:00, some of an hour.
            for (int k = 0; k < 25; ++k) {
                // With 25 slots over six days, the first day gets five (k = 0, 6, 12, 18, 24) and
                // the others four.
                const int jour = k % 6;
                // The draw is 0 to 19, so starts run from 420 minutes (07:00) to 990 (16:30);
                // slots of one class may overlap.
                const int debut = 7 * 60 + static_cast<int>(hasard.bounded(20)) * 30;
                const int fin = debut + (k % 3 == 0 ? 60 : 120);
                const int prof = static_cast<int>(hasard.bounded(80));
                auto hh = [](int m) {
                    return QStringLiteral("%1:%2:00")
                        .arg(m / 60, 2, 10, QLatin1Char('0'))
                        .arg(m % 60, 2, 10, QLatin1Char('0'));
                };
                // c * 25 + k gives unique ids from 0 to 1499, as long as 25 matches the inner
                // loop's bound.
                creneaux.push_back(Json{{"id", "cr-" + std::to_string(c * 25 + k)},
                                        {"jour", json::utf8(jours[jour])},
                                        {"heure_debut", json::utf8(hh(debut))},
                                        {"heure_fin", json::utf8(hh(fin))},
                                        {"classe", "cl-" + std::to_string(c)},
                                        {"classe_nom", (c < 30 ? "6e " : "5e ") + std::to_string(c)},
                                        {"matiere", "m-" + std::to_string(k % 9)},
                                        {"matiere_nom", "Matière " + std::to_string(k % 9)},
                                        {"enseignant", "e-" + std::to_string(prof)},
                                        {"enseignant_nom", "Enseignant " + std::to_string(prof)},
                                        {"salle", "S" + std::to_string(c)}});
            }
        }
    }
};

void BM_SemaineDeToutLeMonde(benchmark::State& state) {
    // Static, so the school is built once even if the function is entered again.
    static Ecole ecole;
    const QDate lundi(2026, 1, 12);
    // Monday plus five days ends on Saturday, covering the six days used.
    occurrences::Lignes semaine = occurrences::occurrences(ecole.creneaux, {}, lundi, lundi.addDays(5));
    calendrier::Agenda agenda, vide;
    for (calendrier::Agenda* a : {&agenda, &vide}) {
        a->teinte_par = QStringLiteral("classe");
        a->rangs = ecole.rangs;
        a->resize(1280, 900);
    }
    agenda.poser(semaine, QStringLiteral("semaine"), lundi);
    vide.poser({}, QStringLiteral("semaine"), lundi);
    QImage image(1280, 900, QImage::Format_ARGB32_Premultiplied);
    double total = 0, total_base = 0;
    std::size_t blocs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        vide.render(&image);
        // t1 both ends the empty paint and starts the full one, so nothing may come between the
        // two renders.
        const auto t1 = std::chrono::steady_clock::now();
        agenda.render(&image);
        const auto t2 = std::chrono::steady_clock::now();
        blocs = agenda.blocs.size();
        const double ms = std::chrono::duration<double, std::milli>(t2 - t1).count();
        total += ms;
        total_base += std::chrono::duration<double, std::milli>(t1 - t0).count();
        // Manual time is in seconds, hence the division.
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, total_base, "ms_grille_vide", 100, static_cast<double>(blocs));
}

}  // namespace

BENCHMARK(BM_SemaineDeToutLeMonde)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return banc::principal_ecran(argc, argv); }
