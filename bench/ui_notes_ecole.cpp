// The grades screen of the head of the demo instance's large school (10,000 pupils by default,
// MIREVO_BANC_ELEVES=N), on its biggest class: the screen loaded (its classes, then the first
// class's subjects and terms), the biggest class chosen, until the grid of that class's first
// evaluation is drawn. Target: under 0.5 s. Baseline of the same run: the answers the screen
// reads for it, asked by the client and decoded (/mes-classes/, the class's subjects, terms and
// evaluations, the evaluation's grid), without any widget.
#include "api/enseignant.h"
#include "api/enseignant_notes.h"
#include "commun/ecole.h"
#include "commun/ecran.h"
#include "commun/mesure.h"
#include "ui/enseignant/notes.h"
#include "ui/enseignant/trio.h"
#include "ui/kit/selecteur.h"
#include "ui/ressource/ressource.h"

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QTableWidget>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

int eleves_demandes() {
    const QByteArray n = qgetenv("MIREVO_BANC_ELEVES");
    return n.isEmpty() ? 10000 : n.toInt();
}

struct Notes {
    banc::Ecole e{eleves_demandes()};
    api::enseignant::Classe plus_grande;
    // The subject and term of the class that hold an evaluation (the screen opens its first).
    QString matiere, periode;
    std::unique_ptr<notes::EcranNotes> ecran;

    Notes() {
        e.client->ecole = e.compte.ecoles.isEmpty() ? QString() : e.compte.ecoles.first().id;
        for (const api::enseignant::Classe& c : api::enseignant::enseignement(*e.client).first.classes)
            if (c.effectif > plus_grande.effectif) plus_grande = c;
        for (const auto& m : api::enseignant::matieres_de(*e.client, plus_grande).first) {
            for (const auto& p : api::enseignant::periodes_de(*e.client, plus_grande).first)
                if (!api::enseignant::evaluations_de(*e.client, plus_grande, m, p).first.isEmpty()) {
                    matiere = m.identifiant;
                    periode = p.identifiant;
                    break;
                }
            if (!matiere.isEmpty()) break;
        }
        std::fprintf(stderr, "[notes] plus grande classe : %s, %lld élèves ; matière %s, période %s\n",
                     qPrintable(plus_grande.nom), plus_grande.effectif, qPrintable(matiere), qPrintable(periode));
    }

    // The screen made, loaded and set on the biggest class; the rows of its grid.
    int ouvrir() {
        ecran = std::make_unique<notes::EcranNotes>(e.client.get(), &e.capacites, e.cache.get());
        ecran->miroir = e.miroir.get();
        ecran->droits = e.compte.droits;
        ecran->resize(1280, 800);
        ecran->show();
        ecran->recharger();
        // The class, then the subject and term that hold an evaluation, as a person picks them.
        const auto prendre = [](QComboBox* choix, const QString& id) {
            const int i = choix->findData(id);
            if (i >= 0) choix->setCurrentIndex(i);
        };
        prendre(ecran->trio->choix_classe, plus_grande.identifiant);
        prendre(ecran->trio->choix_matiere, matiere);
        prendre(ecran->trio->choix_periode, periode);
        QCoreApplication::processEvents();
        ecran->saisie->grille->viewport()->repaint();
        return ecran->saisie->grille->rowCount();
    }

    // The same answers, asked and decoded by the client alone.
    double reponses_ms() {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(api::enseignant::enseignement(*e.client));
        const auto matieres = api::enseignant::matieres_de(*e.client, plus_grande).first;
        const auto periodes = api::enseignant::periodes_de(*e.client, plus_grande).first;
        for (const auto& m : matieres)
            for (const auto& p : periodes)
                if (m.identifiant == matiere && p.identifiant == periode) {
                    const auto evaluations = api::enseignant::evaluations_de(*e.client, plus_grande, m, p).first;
                    if (!evaluations.isEmpty())
                        benchmark::DoNotOptimize(
                            api::enseignant::tableau_de(*e.client, evaluations.first().identifiant));
                }
        return banc::depuis_ms(t0);
    }
};

std::unique_ptr<Notes>& courant() {
    static std::unique_ptr<Notes> n;
    return n;
}

Notes& notes_() {
    if (!courant()) courant() = std::make_unique<Notes>();
    return *courant();
}

void BM_NotesDeLaPlusGrandeClasse(benchmark::State& state) {
    Notes& n = notes_();
    double total = 0, base = 0, lignes = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        lignes = n.ouvrir();
        const double ms = banc::depuis_ms(t0);
        total += ms;
        base += n.reponses_ms();
        state.SetIterationTime(ms / 1000.0);
    }
    if (lignes <= 0) state.SkipWithError("la grille de la plus grande classe n'a pas été dessinée");
    banc::rapporter(state, total, base, "reponses_ms", 500, lignes);
    state.counters["effectif_classe"] = static_cast<double>(n.plus_grande.effectif);
}

}  // namespace

BENCHMARK(BM_NotesDeLaPlusGrandeClasse)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return banc::principal_ecran(
        argc, argv,
        [] { ressource::poser_le_dossier_de_configuration(QDir::tempPath() + QStringLiteral("/banc-notes-ecole")); },
        [] { courant().reset(); });
}
