// A long session of screens: the whole workspace of the demo instance's head on its own school
// (2,000 pupils by default; `--eleves N` or MIREVO_BANC_ELEVES=N), every screen of the menu opened
// in turn, round after round (ten rounds, and more until `--minutes M` have passed: 5 by default;
// `--minutes 0` for the ten alone), the deferred deletes run as the event loop runs them.
// Targets: the resident memory after the last round within 10 % of its size after the first, and
// its peak over the whole walk (`pic_mib`) under 400 MB. It prints the size after each round; `depart_mib` is the size
// before the workspace (the school's own mirror and client already made). Before it, « Encaissements » opened, the
// school changed and changed back through the workspace's school selector: the resident memory after each
// (`apres_retour_mib`, target under 350 MB) and the peak over the three. Beside each resident size, its
// two parts: the program's own memory (`RssAnon`) and the pages of files mapped into it (`RssFile`: the
// mirror's base, which its connections read through a map, and the libraries).
#include "commun/ecran.h"
#include "commun/espace_de_l_ecole.h"
#include "commun/mesure.h"
#include "ui/cadre/espace.h"
#include "ui/kit/selecteur.h"
#include "ui/ressource/ressource.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QSize>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int TOURS = 10;
int eleves_en_argument = 0;
double minutes = 5;

int eleves_demandes() {
    if (eleves_en_argument > 0) return eleves_en_argument;
    const QByteArray n = qgetenv("MIREVO_BANC_ELEVES");
    return n.isEmpty() ? 2000 : n.toInt();
}

// One school and its account for the whole run; a workspace of 1280 × 800 made for each measure.
struct Poste : banc::PosteDeLEcole {
    Poste() : banc::PosteDeLEcole(eleves_demandes()) {}
    std::unique_ptr<espace::Espace> espace() { return nouvel_espace(QSize(1280, 800)); }
};

std::unique_ptr<Poste>& courant() { return banc::courant<Poste>(); }
Poste& poste() { return banc::poste<Poste>(); }

// Turns the event loop until the screen shown has loaded (20 s at most).
void laisser_charger(espace::Espace& e) { banc::laisser_charger(e, 20000); }

// « Encaissements », then another school, then the first again.
void BM_EncaissementsEtChangementDEcole(benchmark::State& state) {
    Poste& p = poste();
    double ouvert = 0, change = 0, retour = 0, pic = 0, depart = 0, accueil = 0;
    for (auto _ : state) {
        depart = banc::memoire_mib();
        auto e = p.espace();
        laisser_charger(*e);
        accueil = banc::memoire_mib();
        QString code;
        for (const QString& c : e->codes_des_ecrans)
            if (c.contains(QStringLiteral("encaissements"))) code = c;
        if (code.isEmpty() || !e->selecteur || e->selecteur->count() < 2) {
            state.SkipWithError("no « Encaissements » or a single school");
            return;
        }
        banc::oublier_le_pic();
        const auto t0 = std::chrono::steady_clock::now();
        e->aller_a(code);
        laisser_charger(*e);
        ouvert = banc::memoire_mib();
        const int rang = e->selecteur->currentIndex();
        e->selecteur->setCurrentIndex(rang == 0 ? 1 : 0);
        laisser_charger(*e);
        change = banc::memoire_mib();
        e->selecteur->setCurrentIndex(rang);
        laisser_charger(*e);
        retour = banc::memoire_mib();
        pic = banc::pic_mib();
        state.SetIterationTime(banc::depuis_ms(t0) / 1000.0);
        std::fprintf(stderr,
                     "[mémoire] avant l'espace %.1f MiB, accueil %.1f MiB, « Encaissements » %.1f MiB, autre école "
                     "%.1f MiB, retour %.1f MiB (propre %.1f MiB, fichiers %.1f MiB), pic %.1f MiB\n",
                     depart, accueil, ouvert, change, retour, banc::memoire_mib("RssAnon:"),
                     banc::memoire_mib("RssFile:"), pic);
        e.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        std::fprintf(stderr, "[mémoire] l'espace détruit : %.1f MiB (propre %.1f MiB, fichiers %.1f MiB)\n",
                     banc::memoire_mib(), banc::memoire_mib("RssAnon:"), banc::memoire_mib("RssFile:"));
    }
    state.counters["depart_mib"] = depart;
    state.counters["accueil_mib"] = accueil;
    state.counters["encaissements_mib"] = ouvert;
    state.counters["autre_ecole_mib"] = change;
    state.counters["apres_retour_mib"] = retour;
    state.counters["objectif_apres_retour_mib"] = 350;
    state.counters["pic_mib"] = pic;
    state.counters["eleves"] = static_cast<double>(p.ecole.miroir->compter(QStringLiteral("eleves")));
}

void BM_DixToursDeTousLesEcrans(benchmark::State& state) {
    Poste& p = poste();
    double premier = 0, dernier = 0, plus_haut = 0, pic = 0, depart = 0;
    int ecrans = 0, tours = 0;
    for (auto _ : state) {
        depart = banc::memoire_mib();
        auto e = p.espace();
        laisser_charger(*e);
        banc::oublier_le_pic();
        const QStringList codes = e->codes_des_ecrans;  // every menu screen, made at its first opening
        ecrans = static_cast<int>(codes.size());
        const auto t0 = std::chrono::steady_clock::now();
        for (int tour = 1; tour <= TOURS || banc::depuis_ms(t0) < minutes * 60000; ++tour) {
            for (const QString& code : codes) {
                e->aller_a(code);
                laisser_charger(*e);
            }
            const double mib = banc::memoire_mib();
            if (tour == 1) premier = mib;
            dernier = mib;
            tours = tour;
            plus_haut = std::max(plus_haut, mib);
            std::fprintf(stderr, "[mémoire] tour %d : %.1f MiB (pic %.1f MiB ; propre %.1f MiB, fichiers %.1f MiB)\n",
                         tour, mib, banc::pic_mib(), banc::memoire_mib("RssAnon:"), banc::memoire_mib("RssFile:"));
        }
        pic = banc::pic_mib();
        state.SetIterationTime(banc::depuis_ms(t0) / 1000.0);
        e.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["depart_mib"] = depart;
    state.counters["ecrans"] = ecrans;
    state.counters["tours"] = tours;
    state.counters["premier_tour_mib"] = premier;
    state.counters["dernier_tour_mib"] = dernier;
    state.counters["plus_haut_mib"] = plus_haut;
    state.counters["pic_mib"] = pic;
    state.counters["objectif_pic_mib"] = 400;
    state.counters["ratio"] = premier > 0 ? dernier / premier : 0;
    state.counters["objectif_ratio"] = 1.10;
}

}  // namespace

BENCHMARK(BM_EncaissementsEtChangementDEcole)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DixToursDeTousLesEcrans)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--eleves") == 0) eleves_en_argument = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--minutes") == 0) minutes = std::max(0.0, std::atof(argv[i + 1]));
    }
    return banc::principal_ecran(
        argc, argv,
        [] { ressource::poser_le_dossier_de_configuration(QDir::tempPath() + QStringLiteral("/banc-memoire-ecrans")); },
        [] {
            if (courant()) courant()->file.fermer();
            courant().reset();
        });
}
