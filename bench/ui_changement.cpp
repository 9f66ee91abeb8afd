// One refresh of the move panel of the lesson change page (the target lesson, the day's overlap
// check and the day's class, teacher and room tracks drawn in the preview) on a mirror of 1,500
// weekly slots (60 classes of 25 slots, one school and one year) and 300 lesson changes, since it
// runs at every field change. Target 100 ms. Baseline of the same run: the bare listing of the
// same slots from the mirror, decoded.
#include "regles/emploi/occurrences.h"
#include "stockage/miroir.h"
#include "ui/enseignant/changement.h"
#include "ui/enseignant/creneau.h"
#include "ui/kit/theme.h"

#include <benchmark/benchmark.h>

#include "commun/ecran.h"
#include "commun/mesure.h"

#include <QApplication>
#include <QDateEdit>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeEdit>

#include <chrono>
#include <memory>

namespace {

const QString ECOLE = QStringLiteral("ec-1");
const QString ANNEE = QStringLiteral("an-1");
// A Wednesday of the year; its week holds the changes.
const QDate JOUR(2026, 1, 14);

std::string h(int heure) { return QStringLiteral("%1:00:00").arg(heure, 2, 10, QLatin1Char('0')).toStdString(); }

struct Poste {
    QTemporaryDir dossier;
    std::unique_ptr<miroir::Miroir> m;
    std::unique_ptr<emploi_souple::PageChangement> page;
    int pas = 0;

    Poste() {
        m = std::make_unique<miroir::Miroir>(dossier.path(), QStringLiteral("https://demo.example|direction"));
        QRandomGenerator hasard(29);
        std::vector<Json> classes, enseignants, creneaux, changements;
        const auto nom_classe = [](int c) { return (c < 30 ? "6e " : "5e ") + std::to_string(c); };
        for (int c = 0; c < 60; ++c)
            classes.push_back(Json{{"id", "cl-" + std::to_string(c)},
                                   {"nom", nom_classe(c)},
                                   {"salle", "S" + std::to_string(c)},
                                   {"ecole", json::utf8(ECOLE)},
                                   {"annee_scolaire", json::utf8(ANNEE)}});
        for (int e = 0; e < 80; ++e)
            enseignants.push_back(Json{{"id", "en-" + std::to_string(e)},
                                       {"nom_complet", "Enseignant " + std::to_string(e)},
                                       {"ecole", json::utf8(ECOLE)},
                                       {"annee_scolaire", json::utf8(ANNEE)}});
        for (int c = 0; c < 60; ++c)
            for (int k = 0; k < 25; ++k) {
                const int jour = k % 6, heure = 7 + (k / 6) * 2;
                const int prof = static_cast<int>(hasard.bounded(80));
                creneaux.push_back(Json{{"id", "cr-" + std::to_string(c * 25 + k)},
                                        {"classe", "cl-" + std::to_string(c)},
                                        {"classe_nom", nom_classe(c)},
                                        {"jour", occurrences::JOURS.at(jour).toStdString()},
                                        {"heure_debut", h(heure)},
                                        {"heure_fin", h(heure + 2)},
                                        {"matiere", "m-" + std::to_string(k % 9)},
                                        {"matiere_nom", "Matière " + std::to_string(k % 9)},
                                        {"enseignant", "en-" + std::to_string(prof)},
                                        {"enseignant_nom", "Enseignant " + std::to_string(prof)},
                                        {"salle", "S" + std::to_string(c)},
                                        {"valable_du", "2025-09-01"},
                                        {"valable_au", "2026-06-30"},
                                        {"annee_scolaire", json::utf8(ANNEE)},
                                        {"ecole", json::utf8(ECOLE)}});
            }
        // 300 changes over the week of the lesson and the three before: cancellations,
        // replacements and added lessons.
        for (int i = 0; i < 300; ++i) {
            const Json& c = creneaux.at(static_cast<std::size_t>(hasard.bounded(1500)));
            const int rang = occurrences::JOURS.indexOf(QString::fromStdString(c["jour"].get<std::string>()));
            const QDate date = occurrences::lundi_de(JOUR).addDays(rang - 7 * (i % 4));
            Json ch{{"id", "ch-" + std::to_string(i)},
                    {"classe", c["classe"]},
                    {"classe_nom", c["classe_nom"]},
                    {"date", date.toString(Qt::ISODate).toStdString()},
                    {"motif", ""}};
            switch (i % 3) {
            case 0:
                ch["creneau"] = c["id"];
                ch["nature"] = "annule";
                ch["scenario"] = "annulation";
                break;
            case 1:
                ch["creneau"] = c["id"];
                ch["nature"] = "modifie";
                ch["scenario"] = "remplacement";
                ch["enseignant"] = "en-" + std::to_string(hasard.bounded(80));
                break;
            default:
                ch["nature"] = "ajoute";
                ch["scenario"] = "rattrapage";
                ch["matiere"] = c["matiere"];
                ch["enseignant"] = c["enseignant"];
                ch["heure_debut"] = "17:00";
                ch["heure_fin"] = "18:00";
                ch["salle"] = c["salle"];
            }
            changements.push_back(std::move(ch));
        }
        m->poser(QStringLiteral("classes"), classes);
        m->poser(QStringLiteral("enseignants"), enseignants);
        m->poser(QStringLiteral("creneaux"), creneaux);
        m->poser(QStringLiteral("changements-edt"), changements);
        // A Wednesday lesson of a class, moved on the move panel.
        Json lecon;
        for (const Json& c : creneaux)
            if (c["classe"] == "cl-7" && c["jour"] == "mercredi") {
                lecon = occurrences::depuis_le_creneau(c, JOUR);
                break;
            }
        page =
            std::make_unique<emploi_souple::PageChangement>(emploi_souple::Contexte{m.get(), nullptr, nullptr}, lecon);
        page->choisir(QStringLiteral("deplacer"));
    }

    // The next hours of the move, one hour later at each call, so that each refresh has a
    // new field value to follow.
    void bouger() {
        const bool b = page->debut_deplacer->blockSignals(true);
        const bool c = page->fin_deplacer->blockSignals(true);
        page->debut_deplacer->setTime(QTime(8 + pas % 8, 0));
        page->fin_deplacer->setTime(QTime(9 + pas % 8, 0));
        page->debut_deplacer->blockSignals(b);
        page->fin_deplacer->blockSignals(c);
        ++pas;
    }

    double lister_ms() {
        const auto t0 = std::chrono::steady_clock::now();
        const std::vector<Json> lignes =
            m->lister(QStringLiteral("creneaux"), ECOLE, Json(), QString(), std::nullopt, {ANNEE});
        benchmark::DoNotOptimize(lignes.size());
        return banc::depuis_ms(t0);
    }
};

// Made at the first measure, gone before the application: its widgets need it alive.
std::unique_ptr<Poste> poste_;

void BM_ActualiserLeDeplacement(benchmark::State& state) {
    if (!poste_) poste_ = std::make_unique<Poste>();
    Poste& p = *poste_;
    double total = 0, total_base = 0, pistes = 0;
    for (auto _ : state) {
        p.bouger();
        const auto t0 = std::chrono::steady_clock::now();
        p.page->actualiser();
        const double ms = banc::depuis_ms(t0);
        total += ms;
        total_base += p.lister_ms();
        pistes = static_cast<double>(p.page->apercu->pistes.size());
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, total_base, "lister_ms", 100, pistes);
}

}  // namespace

BENCHMARK(BM_ActualiserLeDeplacement)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return banc::principal_ecran(argc, argv, {}, [] { poste_.reset(); });
}
