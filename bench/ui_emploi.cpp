// The timetable screen's redraw on a generated mirror of 60 classes, 1,500 weekly slots and 300
// dated changes: the mirror reads of the changes, classes, levels and holidays, the dated lessons
// of the view, the agenda's placing, the subtitle and the paint of the agenda. Targets: 100 ms
// for the week of one class and of everybody, 1 s for the month of everybody. Baseline of the
// same run: one mirror read of the 1,500 weekly slots (`ms_lecture_creneaux`).
#include "api/client.h"
#include "stockage/miroir.h"
#include "regles/occurrences.h"
#include "ui/enseignant/emploi.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/theme.h"

#include <benchmark/benchmark.h>

#include "commun/ecran.h"
#include "commun/mesure.h"

#include <QApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace {

struct Banc {
    QTemporaryDir dossier;
    std::unique_ptr<miroir::Miroir> miroir;
    api::client::ClientApi client{QStringLiteral("http://127.0.0.1:9/api/v1")};
    std::unique_ptr<emploi::EcranEmploiDuTemps> ecran;

    Banc() {
        miroir = std::make_unique<miroir::Miroir>(dossier.path(), QStringLiteral("127.0.0.1:8765|direction"));
        QRandomGenerator hasard(60);
        std::vector<Json> niveaux, classes, creneaux, changements;
        for (int n = 0; n < 4; ++n)
            niveaux.push_back(Json{{"id", "n" + std::to_string(n)}, {"nom", std::to_string(6 - n) + "e"}, {"ordre", n},
                                   {"cycle", "college"}});
        const QStringList jours = occurrences::JOURS;
        for (int c = 0; c < 60; ++c) {
            const std::string id = "cl-" + std::to_string(c);
            classes.push_back(Json{{"id", id}, {"nom", std::to_string(6 - c % 4) + "e " + std::to_string(c)},
                                   {"niveau", "n" + std::to_string(c % 4)}, {"ecole", "E1"}});
            for (int k = 0; k < 25; ++k) {
                const int debut = 7 * 60 + static_cast<int>(hasard.bounded(20)) * 30;
                const int fin = debut + (k % 3 == 0 ? 60 : 120);
                auto hh = [](int m) {
                    return QStringLiteral("%1:%2:00").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
                };
                const int prof = static_cast<int>(hasard.bounded(80));
                creneaux.push_back(Json{{"id", "cr-" + std::to_string(c * 25 + k)},
                                        {"jour", json::utf8(jours[k % 6])},
                                        {"heure_debut", json::utf8(hh(debut))},
                                        {"heure_fin", json::utf8(hh(fin))},
                                        {"classe", id},
                                        {"classe_nom", classes.back()["nom"]},
                                        {"matiere", "m-" + std::to_string(k % 9)},
                                        {"matiere_nom", "Matière " + std::to_string(k % 9)},
                                        {"enseignant", "e-" + std::to_string(prof)},
                                        {"enseignant_nom", "Enseignant " + std::to_string(prof)},
                                        {"salle", "S" + std::to_string(c)},
                                        {"ecole", "E1"}});
            }
        }
        for (int i = 0; i < 300; ++i) {
            const Json& c = creneaux[hasard.bounded(static_cast<quint32>(creneaux.size()))];
            const QDate d = QDate(2026, 9, 1).addDays(static_cast<int>(hasard.bounded(300)));
            changements.push_back(Json{{"id", "ch-" + std::to_string(i)},
                                       {"creneau", i % 10 == 0 ? Json("") : c["id"]},
                                       {"date", d.toString(Qt::ISODate).toStdString()},
                                       {"classe", c["classe"]},
                                       {"nature", i % 3 == 0 ? "annule" : "modifie"},
                                       {"salle", "T" + std::to_string(i % 7)},
                                       {"heure_debut", "10:00"},
                                       {"heure_fin", "11:00"}});
        }
        miroir->poser(QStringLiteral("niveaux"), niveaux);
        miroir->poser(QStringLiteral("classes"), classes);
        miroir->poser(QStringLiteral("creneaux"), creneaux);
        miroir->poser(QStringLiteral("changements-edt"), changements);
        miroir->poser(QStringLiteral("conges"),
                      {Json{{"id", "cg"}, {"nom", "Congé de Noël"}, {"date_debut", "2026-12-21"},
                            {"date_fin", "2027-01-03"}, {"cycles", ""}, {"classes", ""}, {"ecole", "E1"}}});
        ecran = std::make_unique<emploi::EcranEmploiDuTemps>(&client, nullptr, nullptr);
        ecran->miroir = miroir.get();
        ecran->resize(1280, 900);
        ecran->charger();
        ecran->_aller(QDate(2027, 1, 13));
    }
};

// Kept until the process ends: its widgets must not outlive the application object.
Banc& banc() {
    static Banc* b = new Banc;
    return *b;
}

void mesurer(benchmark::State& state, const QString& mode, const QString& classe, double objectif_ms) {
    Banc& b = banc();
    emploi::EcranEmploiDuTemps& e = *b.ecran;
    e._changer_mode(mode);
    const int i = e._choix_classe->findData(classe);
    e._choix_classe->setCurrentIndex(i < 0 ? 0 : i);
    double total = 0, total_base = 0;
    std::size_t n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(b.miroir->lister(QStringLiteral("creneaux")).size());
        const auto t1 = std::chrono::steady_clock::now();
        e._dessiner_tableau();
        e.agenda->resize(1280, e.agenda->sizeHint().height());
        QImage image(e.agenda->size(), QImage::Format_ARGB32_Premultiplied);
        e.agenda->render(&image);
        const auto t2 = std::chrono::steady_clock::now();
        n = e.agenda->creneaux.size();
        const double ms = std::chrono::duration<double, std::milli>(t2 - t1).count();
        total += ms;
        total_base += std::chrono::duration<double, std::milli>(t1 - t0).count();
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, total_base, "ms_lecture_creneaux", objectif_ms, static_cast<double>(n));
}

void BM_SemaineDUneClasse(benchmark::State& state) { mesurer(state, QStringLiteral("semaine"), QStringLiteral("cl-7"), 100); }
void BM_SemaineDeToutLeMonde(benchmark::State& state) { mesurer(state, QStringLiteral("semaine"), QString(), 100); }
void BM_MoisDeToutLeMonde(benchmark::State& state) { mesurer(state, QStringLiteral("mois"), QString(), 1000); }

}  // namespace

BENCHMARK(BM_SemaineDUneClasse)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SemaineDeToutLeMonde)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoisDeToutLeMonde)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return banc::principal_ecran(argc, argv); }
