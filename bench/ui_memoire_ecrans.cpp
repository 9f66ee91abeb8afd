// A long session of screens: the whole workspace of the demo instance's head on its own school
// (2,000 pupils by default, MIREVO_BANC_ELEVES=N), every screen of the menu opened in turn, ten
// rounds, the deferred deletes run as the event loop runs them. Target: the resident memory after
// the last round within 10 % of its size after the first. It prints the size after each round.
#include "api/instance.h"
#include "commun/ecole.h"
#include "commun/ecran.h"
#include "commun/mesure.h"
#include "stockage/attente.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/accueil.h"
#include "ui/kit/ecran.h"
#include "ui/ressource/ressource.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int TOURS = 10;

int eleves_demandes() {
    const QByteArray n = qgetenv("MIREVO_BANC_ELEVES");
    return n.isEmpty() ? 2000 : n.toInt();
}

// Turns the event loop, deferred deletes included, until the screen shown has loaded (20 s at most).
void laisser_charger(espace::Espace& e) {
    QDeadlineTimer limite(20000);
    for (int i = 0; !limite.hasExpired(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* ecran = qobject_cast<ecran::EcranMetier*>(e.ecran_courant());
        auto* accueil = qobject_cast<accueil::EcranAccueil*>(e.ecran_courant());
        const bool pret = !ecran || (!ecran->en_chargement() && !(accueil && accueil->chiffres_en_attente()));
        if (pret && i >= 3) return;
    }
}

void BM_DixToursDeTousLesEcrans(benchmark::State& state) {
    banc::Ecole ecole(eleves_demandes());
    api::instance::Marque marque;
    marque.nom = QStringLiteral("Mirevo");
    attente::FileDattente file(ecole.dossier.path(), ecole.cle);
    espace::OptionsEspace options;
    options.dossier = ecole.dossier.path();
    double premier = 0, dernier = 0, plus_haut = 0;
    int ecrans = 0;
    for (auto _ : state) {
        auto e = std::make_unique<espace::Espace>(ecole.client.get(), &ecole.capacites, &marque, ecole.cache.get(),
                                                  &file, ecole.miroir.get(), nullptr, options);
        e->setAttribute(Qt::WA_DontShowOnScreen);
        e->resize(1280, 800);
        e->show();
        laisser_charger(*e);
        const QStringList codes = e->codes_des_ecrans;  // every menu screen, made at its first opening
        ecrans = static_cast<int>(codes.size());
        const auto t0 = std::chrono::steady_clock::now();
        for (int tour = 1; tour <= TOURS; ++tour) {
            for (const QString& code : codes) {
                e->aller_a(code);
                laisser_charger(*e);
            }
            const double mib = banc::memoire_mib();
            if (tour == 1) premier = mib;
            dernier = mib;
            plus_haut = std::max(plus_haut, mib);
            std::fprintf(stderr, "[mémoire] tour %d : %.1f MiB\n", tour, mib);
        }
        state.SetIterationTime(banc::depuis_ms(t0) / 1000.0);
        e.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    file.fermer();
    state.counters["ecrans"] = ecrans;
    state.counters["tours"] = TOURS;
    state.counters["premier_tour_mib"] = premier;
    state.counters["dernier_tour_mib"] = dernier;
    state.counters["plus_haut_mib"] = plus_haut;
    state.counters["ratio"] = premier > 0 ? dernier / premier : 0;
    state.counters["objectif_ratio"] = 1.10;
}

}  // namespace

BENCHMARK(BM_DixToursDeTousLesEcrans)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return banc::principal_ecran(argc, argv, [] {
        ressource::poser_le_dossier_de_configuration(QDir::tempPath() + QStringLiteral("/banc-memoire-ecrans"));
    });
}
