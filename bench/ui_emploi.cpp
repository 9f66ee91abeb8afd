// The timetable screen's redraw on the demo instance's own school (20,000 pupils by default,
// MIREVO_BANC_ELEVES otherwise; bench/commun/ecole.h), pulled into a mirror: the mirror reads of
// the changes, classes, levels and holidays, the dated lessons of the view, the agenda's placing,
// the subtitle and the paint of the agenda. Targets: 100 ms for the week of one class and of
// everybody (drawn again), 1 s for the month of everybody, 150 ms for a week move of the whole
// school, to a week seen before (kept) and to a new one (unfolded).
// Baseline of the same run: one mirror read of every weekly slot (`ms_lecture_creneaux`).
#include "api/client.h"
#include "commun/ecole.h"
#include "regles/emploi/occurrences.h"
#include "stockage/miroir.h"
#include "ui/enseignant/emploi.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/theme.h"

#include <benchmark/benchmark.h>

#include "commun/ecran.h"
#include "commun/mesure.h"
#include "commun/tenue.h"
#include "soutien/acces/enseignant.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace {

int eleves_demandes() {
    const QByteArray n = qgetenv("MIREVO_BANC_ELEVES");
    return n.isEmpty() ? 20000 : n.toInt();
}

// Three weeks after the start of the school year that holds today (else of the latest year): a
// school week and the next are both term weeks, so that the figures do not depend on the holidays
// of the day the benchmark runs (a week move across a holiday lays its legend out again).
QDate jour_de_classe(miroir::Miroir& miroir) {
    const QDate aujourdhui = QDate::currentDate();
    const auto date = [](const Json& ligne, const char* cle) {
        const Json& v = ligne.value(cle, Json(""));
        return v.is_string() ? QDate::fromString(json::chaine(v), Qt::ISODate) : QDate();
    };
    QDate debut;
    for (const Json& a : miroir.lister(QStringLiteral("annees-scolaires"))) {
        const QDate d = date(a, "date_debut"), f = date(a, "date_fin");
        if (!d.isValid()) continue;
        if (f.isValid() && d <= aujourdhui && aujourdhui <= f) {
            debut = d;
            break;
        }
        if (!debut.isValid() || d > debut) debut = d;
    }
    return debut.isValid() ? debut.addDays(21) : aujourdhui;
}

struct Banc {
    banc::Ecole ecole{eleves_demandes()};
    api::client::ClientApi client{QStringLiteral("http://127.0.0.1:9/api/v1")};
    miroir::Miroir* miroir = ecole.miroir.get();
    std::unique_ptr<emploi::EcranEmploiDuTemps> ecran;
    QDate jour;

    Banc() {
        ecole.regarder_l_annee_ouverte(client);
        jour = jour_de_classe(*miroir);
        ecran = std::make_unique<emploi::EcranEmploiDuTemps>(&client, nullptr, nullptr);
        ecran->miroir = miroir;
        ecran->resize(1280, 900);
        ecran->charger();
        essai::acces(*ecran)._aller(jour);
    }
};

// Made at the first measure and let go before the application object (its widgets must not
// outlive it), stopping the instance with it.
std::unique_ptr<Banc>& courant() {
    static std::unique_ptr<Banc> b;
    return b;
}

Banc& banc() {
    if (!courant()) courant() = std::make_unique<Banc>();
    return *courant();
}

// Times `dessiner` (the grid drawn again, laid out at 1280 px and painted) against reading the
// weekly slots from the mirror, its baseline.
template <class Dessin> void chronometrer(benchmark::State& state, Dessin&& dessiner, double objectif_ms) {
    Banc& b = banc();
    emploi::EcranEmploiDuTemps& e = *b.ecran;
    double total = 0, total_base = 0;
    std::size_t n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(b.miroir->lister(QStringLiteral("creneaux")).size());
        const auto t1 = std::chrono::steady_clock::now();
        dessiner();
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

void mesurer(benchmark::State& state, const QString& mode, const QString& classe, double objectif_ms) {
    emploi::EcranEmploiDuTemps& e = *banc().ecran;
    essai::acces(e)._changer_mode(mode);
    const int i = classe.isEmpty() ? 0 : essai::acces(e)._choix_classe()->findData(classe);
    if (i < 0) {
        state.SkipWithError("La classe n'est pas dans le choix des classes.");
        return;
    }
    essai::acces(e)._choix_classe()->setCurrentIndex(i);
    chronometrer(
        state, [&] { essai::acces(e)._dessiner_tableau(); }, objectif_ms);
}

// A week forward, then back, as "▶" and "◀" move it: the whole school's week drawn again.
void BM_DeplacerLaSemaineDeToutLeMonde(benchmark::State& state) {
    Banc& b = banc();
    emploi::EcranEmploiDuTemps& e = *b.ecran;
    essai::acces(e)._changer_mode(QStringLiteral("semaine"));
    essai::acces(e)._choix_classe()->setCurrentIndex(0);
    int tour = 0;
    const int avant = e.semaines_depliees;
    chronometrer(
        state, [&] { essai::acces(e)._aller(b.jour.addDays(tour++ % 2 == 0 ? 7 : 0)); }, 150);
    // The two weeks are unfolded once each, then kept.
    state.counters["semaines_depliees"] = e.semaines_depliees - avant;
}

// A week forward at each step, never seen before: the whole school's week unfolded anew.
void BM_SemaineNeuveDeToutLeMonde(benchmark::State& state) {
    Banc& b = banc();
    emploi::EcranEmploiDuTemps& e = *b.ecran;
    essai::acces(e)._changer_mode(QStringLiteral("semaine"));
    essai::acces(e)._choix_classe()->setCurrentIndex(0);
    static int pas = 1;
    const int avant = e.semaines_depliees;
    chronometrer(
        state, [&] { essai::acces(e)._aller(b.jour.addDays(7LL * ++pas)); }, 150);
    state.counters["semaines_depliees"] = e.semaines_depliees - avant;
}

// The first class of the class chooser (its first entry is the whole school): a class of the
// school and year viewed, which a class read from the mirror need not be.
QString premiere_classe() {
    const QComboBox* choix = essai::acces(*banc().ecran)._choix_classe();
    return choix->count() > 1 ? choix->itemData(1).toString() : QString();
}

void BM_SemaineDUneClasse(benchmark::State& state) {
    mesurer(state, QStringLiteral("semaine"), premiere_classe(), 100);
}
void BM_SemaineDeToutLeMonde(benchmark::State& state) { mesurer(state, QStringLiteral("semaine"), QString(), 100); }
void BM_MoisDeToutLeMonde(benchmark::State& state) { mesurer(state, QStringLiteral("mois"), QString(), 1000); }

// F5 on the whole school's week with nothing changed, as the workspace's F5 reads the page again
// (`relire_la_page`), the screen shown so that what it asks to paint is painted: the time to the
// end of the paints, the window's longest hold, and the agenda's paints.
void BM_F5SansChangementDeToutLeMonde(benchmark::State& state) {
    Banc& b = banc();
    emploi::EcranEmploiDuTemps& e = *b.ecran;
    essai::acces(e)._changer_mode(QStringLiteral("semaine"));
    essai::acces(e)._choix_classe()->setCurrentIndex(0);
    essai::acces(e)._aller(b.jour);
    e.show();
    QCoreApplication::processEvents();
    struct Peintures : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* evenement) override {
            if (evenement->type() == QEvent::Paint) ++n;
            return false;
        }
    } peintures;
    e.agenda->installEventFilter(&peintures);
    double total = 0, total_base = 0, tenue = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(b.miroir->lister(QStringLiteral("creneaux")).size());
        total_base += banc::depuis_ms(t0);
        double ms = 0;
        tenue = std::max(tenue, banc::plus_longue_tenue_ms([&] {
                             const auto t1 = std::chrono::steady_clock::now();
                             e.relire_la_page();
                             for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
                             ms = banc::depuis_ms(t1);
                         }));
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    e.agenda->removeEventFilter(&peintures);
    e.hide();
    banc::rapporter(state, total, total_base, "ms_lecture_creneaux", 200,
                    static_cast<double>(e.agenda->creneaux.size()));
    state.counters["tenue_max_ms"] = tenue;
    state.counters["peintures"] = peintures.n;
}

}  // namespace

BENCHMARK(BM_F5SansChangementDeToutLeMonde)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SemaineDUneClasse)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SemaineDeToutLeMonde)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoisDeToutLeMonde)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeplacerLaSemaineDeToutLeMonde)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SemaineNeuveDeToutLeMonde)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return banc::principal_ecran(argc, argv, {}, [] { courant().reset(); });
}
