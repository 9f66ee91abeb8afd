// One refresh of the weekly-slot form (the school's slots listed from the mirror, the three
// tracks, the week check and the preview fed) on a mirror of 1,500 weekly slots (60 classes of
// 25 slots, one school and one year), since it runs at every field change. Target 100 ms.
// Baseline of the same run: the bare listing of the same slots from the mirror, decoded.
#include "catalogue/ressources.h"
#include "stockage/miroir.h"
#include "ui/enseignant/creneau.h"
#include "ui/kit/theme.h"

#include <benchmark/benchmark.h>

#include "commun/ecran.h"
#include "commun/mesure.h"

#include <QApplication>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace {

// Times FormulaireCreneau::actualiser() on a single form kept for the whole run, against a plain
// listing of the slots it works on. Poste writes classes, teachers and slots to a temporary
// mirror, then opens the form on that mirror. The benchmark creates Poste at its first run and
// main's closing callback releases it. School and year are shared constants because the rows, the
// form and the baseline listing must agree on them.
const QString ECOLE = QStringLiteral("ec-1");
const QString ANNEE = QStringLiteral("an-1");

// The form keeps company with a bare pointer to the mirror, so it is declared last and destroyed
// first; the folder outlives both.
struct Poste {
    QTemporaryDir dossier;
    std::unique_ptr<miroir::Miroir> m;
    std::unique_ptr<emploi_souple::FormulaireCreneau> formulaire;

    Poste() {
        m = std::make_unique<miroir::Miroir>(dossier.path(), QStringLiteral("https://demo.example|direction"));
        // The fixed seed draws the same teachers at each run, which keeps the slots, and so the
        // work measured, comparable between runs.
        QRandomGenerator hasard(23);
        std::vector<Json> classes, enseignants, creneaux;
        for (int c = 0; c < 60; ++c)
            classes.push_back(Json{{"id", "cl-" + std::to_string(c)},
                                   {"nom", (c < 30 ? "6e " : "5e ") + std::to_string(c)},
                                   {"ecole", json::utf8(ECOLE)},
                                   {"annee_scolaire", json::utf8(ANNEE)}});
        for (int e = 0; e < 80; ++e)
            enseignants.push_back(Json{{"id", "en-" + std::to_string(e)},
                                       {"nom_complet", "Enseignant " + std::to_string(e)},
                                       {"ecole", json::utf8(ECOLE)}});
        for (int c = 0; c < 60; ++c)
            for (int k = 0; k < 25; ++k) {
                // Slots fill the six days at one hour before moving two hours on: k = 13 gives day
                // 1 at 11:00. The 25th (k = 24) falls back on day 0 at 15:00, so Monday has five
                // slots and the other days four, and a class never overlaps itself.
                const int jour = k % 6, heure = 7 + (k / 6) * 2;
                // Drawn from 0 to 79, the teachers created above, without regard to other classes:
                // one teacher may have several classes at the same hour.
                const int prof = static_cast<int>(hasard.bounded(80));
                const auto h = [](int v) {
                    // Pads the hour to two digits: 7 becomes "07:00:00".
                    return QStringLiteral("%1:00:00").arg(v, 2, 10, QLatin1Char('0')).toStdString();
                };
                // Ids run from cr-0 to cr-1499 without repeats, since k stays below 25: class 7
                // starts at cr-175. Each class keeps a room of its own.
                creneaux.push_back(Json{{"id", "cr-" + std::to_string(c * 25 + k)},
                                        {"classe", "cl-" + std::to_string(c)},
                                        {"classe_nom", (c < 30 ? "6e " : "5e ") + std::to_string(c)},
                                        {"jour", json::utf8(jour_de(jour))},
                                        {"heure_debut", h(heure)},
                                        {"heure_fin", h(heure + 2)},
                                        {"matiere", "m-" + std::to_string(k % 9)},
                                        {"matiere_nom", "Matière " + std::to_string(k % 9)},
                                        {"enseignant", "en-" + std::to_string(prof)},
                                        {"enseignant_nom", "Enseignant " + std::to_string(prof)},
                                        {"salle", "S" + std::to_string(c)},
                                        {"nature", "cours"},
                                        {"valable_du", "2025-09-01"},
                                        {"valable_au", "2026-06-30"},
                                        {"annee_scolaire", json::utf8(ANNEE)},
                                        {"ecole", json::utf8(ECOLE)}});
            }
        m->poser(QStringLiteral("classes"), classes);
        m->poser(QStringLiteral("enseignants"), enseignants);
        // Among these, cr-175 holds class cl-7 in room S7 on Monday from 07:00 to 09:00, which
        // overlaps the 08:00 to 09:00 slot given to the form below.
        m->poser(QStringLiteral("creneaux"), creneaux);
        // A new slot of a class, on a Monday morning, with a teacher and a room: three tracks.
        formulaire = std::make_unique<emploi_souple::FormulaireCreneau>(
            *ressources::trouver(QStringLiteral("creneaux")), m.get(), ECOLE, Json(), nullptr,
            Json{{"classe", "cl-7"},
                 {"jour", "lundi"},
                 {"heure_debut", "08:00"},
                 {"heure_fin", "09:00"},
                 {"enseignant", "en-3"},
                 {"salle", "S7"}});
    }

    // The index must be 0 to 5, as at() does not accept one out of range; the caller's k % 6
    // ensures it.
    static QString jour_de(int i) {
        static const QStringList jours = {QStringLiteral("lundi"),    QStringLiteral("mardi"),
                                          QStringLiteral("mercredi"), QStringLiteral("jeudi"),
                                          QStringLiteral("vendredi"), QStringLiteral("samedi")};
        return jours.at(i);
    }

    double lister_ms() {
        const auto t0 = std::chrono::steady_clock::now();
        // The list is still alive when the time is taken, so freeing it is not counted.
        const std::vector<Json> lignes =
            m->lister(QStringLiteral("creneaux"), ECOLE, Json(), QString(), std::nullopt, {ANNEE});
        benchmark::DoNotOptimize(lignes.size());
        return banc::depuis_ms(t0);
    }
};

// Made at the first measure, gone before the application: its widgets need it alive.
std::unique_ptr<Poste> poste_;

void BM_ActualiserLeFormulaire(benchmark::State& state) {
    if (!poste_) poste_ = std::make_unique<Poste>();
    Poste& p = *poste_;
    double total = 0, total_base = 0, conflits = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Nothing is changed in the form between passes, so each one refreshes the same entries.
        p.formulaire->actualiser();
        const double ms = banc::depuis_ms(t0);
        total += ms;
        total_base += p.lister_ms();
        // Read after the clock has stopped; the value of the last pass is the one reported.
        conflits = static_cast<double>(p.formulaire->conflits.size());
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, total_base, "lister_ms", 100, conflits);
}

}  // namespace

BENCHMARK(BM_ActualiserLeFormulaire)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Left to itself, this global would be destroyed only after main returns. Resetting it is
    // harmless when no benchmark ran and it is still empty.
    return banc::principal_ecran(argc, argv, {}, [] { poste_.reset(); });
}
