// The class council page on a mirror of 15,000 report cards (one school and year: 125 classes of
// 40 pupils over 3 terms). Targets: opening the page on a class of 40 pupils under 1 s, and
// changing its class or its term under 1 s. Baseline of the same run: the mirror's own listing
// of the report cards the page reads (every card of the school and year), decoded.
#include "api/client.h"
#include "catalogue/ressources.h"
#include "commun/ecran.h"
#include "commun/mesure.h"
#include "stockage/miroir.h"
#include "ui/enseignant/conseil.h"
#include "ui/kit/theme.h"
#include "ui/ressource/ressource.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace {

// Fills a mirror with made-up report cards and times two uses of the council page over it:
// building the page, then moving its class or term selector. Both benchmarks share one Poste,
// built on first use, whose screen is handed to the page and whose mirror also serves the baseline
// listing. A pass times the page work first and the listing afterwards, and only the former is
// given to the library as the pass's time.
constexpr int CLASSES = 125;
constexpr int ELEVES = 40;
constexpr int PERIODES = 3;

// Member order matters: destruction runs upwards, so the screen goes before the client and the
// mirror it points to, and the mirror goes before its folder is removed.
struct Poste {
    QTemporaryDir dossier;
    std::unique_ptr<miroir::Miroir> m;
    api::client::ClientApi client{QStringLiteral("http://127.0.0.1:9/api/v1")};
    std::unique_ptr<ressource::EcranRessource> ecran;

    Poste() {
        m = std::make_unique<miroir::Miroir>(dossier.path(), QStringLiteral("https://demo.example|direction"));
        std::vector<Json> cartes;
        cartes.reserve(CLASSES * ELEVES * PERIODES);
        for (int c = 0; c < CLASSES; ++c)
            for (int p = 0; p < PERIODES; ++p)
                for (int e = 0; e < ELEVES; ++e) {
                    // Class 42, term 1, pupil 7 gives "b42-1-7". The pupil's own id leaves the
                    // term out ("e42-7"), so one pupil has three cards.
                    const std::string id = "b" + std::to_string(c) + "-" + std::to_string(p) + "-" + std::to_string(e);
                    // As 7 and 40 share no factor, the ranks of a class and term are 1 to 40, each
                    // once: pupil 0 gets 1, pupil 1 gets 8, pupil 6 gets 3. Averages run from 8.25
                    // to 17.25 and do not follow the rank.
                    cartes.push_back(Json{{"id", id},
                                          {"ecole", "E1"},
                                          {"eleve", "e" + std::to_string(c) + "-" + std::to_string(e)},
                                          {"eleve_nom", "Élève " + std::to_string(e)},
                                          {"rang", (e * 7) % ELEVES + 1},
                                          {"moyenne", std::to_string(8 + e % 10) + ".25"},
                                          {"appreciation", "Travail régulier"},
                                          {"decision", "Admis"},
                                          {"classe", "c" + std::to_string(c)},
                                          {"classe_nom", std::to_string(6 + c % 7) + "e " + std::to_string(c)},
                                          {"periode", "t" + std::to_string(p)},
                                          {"periode_nom", "Trimestre " + std::to_string(p + 1)},
                                          {"updated_at", "2026-01-02T00:00:00Z"}});
                }
        m->poser(QStringLiteral("bulletins"), cartes);
        std::vector<Json> periodes;
        // These ids must match the "periode" of the cards, t0 to t2.
        for (int p = 0; p < PERIODES; ++p)
            periodes.push_back(Json{{"id", "t" + std::to_string(p)}, {"verrouillee", false}});
        m->poser(QStringLiteral("periodes"), periodes);
        client.ecole = QStringLiteral("E1");
        // The cast is unchecked: it holds only while the factory registered for "bulletins" makes
        // an EcranRessource. The unique_ptr then owns the screen.
        ecran.reset(static_cast<ressource::EcranRessource*>(
            ressource::fabriquer(*ressources::trouver(QStringLiteral("bulletins")))(&client, nullptr, nullptr)));
        // A borrowed pointer, set before any page is built from the screen.
        ecran->miroir = m.get();
    }

    double lecture_du_miroir_ms() {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(m->lister(QStringLiteral("bulletins"), QStringLiteral("E1")));
        return banc::depuis_ms(t0);
    }
};

Poste& poste() {
    static Poste p;
    return p;
}

void BM_OuvrirLeConseil(benchmark::State& state) {
    Poste& p = poste();
    double total = 0, base = 0, lignes = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Both ids must be among those generated, c0 to c124 and t0 to t2. The page is destroyed
        // at the end of the pass, after ms is taken, so its teardown is not counted.
        conseil::PageConseil page(p.ecran.get(), QStringLiteral("c42"), QStringLiteral("t1"));
        const double ms = banc::depuis_ms(t0);
        lignes = static_cast<double>(page.bulletins.size());
        total += ms;
        base += p.lecture_du_miroir_ms();
        // The library expects seconds: 250 ms is passed as 0.25.
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, base, "lecture_ms", 1000, lignes);
}

void BM_ChangerDeClasseOuDePeriode(benchmark::State& state) {
    Poste& p = poste();
    conseil::PageConseil page(p.ecran.get(), QStringLiteral("c42"), QStringLiteral("t1"));
    double total = 0, base = 0, lignes = 0;
    int tour = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Even passes move the class, odd ones the term. The modulo wraps the last entry to the
        // first (2 to 0 in a list of three), so a list needs at least two entries for the index to
        // change, and an empty one would divide by zero.
        if (tour++ % 2 == 0)
            page.choix_classe->setCurrentIndex((page.choix_classe->currentIndex() + 1) % page.choix_classe->count());
        else
            page.choix_periode->setCurrentIndex((page.choix_periode->currentIndex() + 1) % page.choix_periode->count());
        const double ms = banc::depuis_ms(t0);
        lignes = static_cast<double>(page.bulletins.size());
        total += ms;
        base += p.lecture_du_miroir_ms();
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, base, "lecture_ms", 1000, lignes);
}

}  // namespace

BENCHMARK(BM_OuvrirLeConseil)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
// Ten passes make five class changes and five term changes, so the reported time mixes both
// equally.
BENCHMARK(BM_ChangerDeClasseOuDePeriode)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return banc::principal_ecran(argc, argv, [] {
        ressource::poser_le_dossier_de_configuration(QDir::tempPath() + QStringLiteral("/banc-conseil"));
    });
}
