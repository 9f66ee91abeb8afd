// Benchmarks of the label grande_ecole_vues.
// The timetable screen of a workspace, as a person works it, on the demo instance's own school
// (20,000 pupils by default, MIREVO_BANC_ELEVES otherwise; bench/commun/ecole.h) pulled into a
// mirror: the workspace shown, its timetable opened on the whole school's week of a school day.
// Every gesture goes the way a person's does: F5 through the workspace's dispatcher (the
// « Actualisation… » veil over the window), « ▶ », « Mois » and the class chooser by their own
// widgets. Measured: the time from the gesture to the end of its paints, and the window's longest
// hold meanwhile (bench/commun/tenue.h), with the agenda's paints and what the screen unfolded.
// Targets: F5 with nothing changed under 200 ms, a hold of at most 100 ms for F5, « ▶ » to a new
// week and « Mois »; 100 ms for a class's week, 150 ms for a new week of everybody.
// Baseline of the same run: one mirror read of every weekly slot (`ms_lecture_creneaux`).
#include "api/client.h"
#include "api/instance.h"
#include "commun/ecole.h"
#include "commun/ecran.h"
#include "commun/mesure.h"
#include "commun/tenue.h"
#include "soutien/acces/enseignant.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "ui/cadre/espace.h"
#include "ui/cadre/inscriptions.h"
#include "ui/enseignant/calendrier.h"
#include "ui/enseignant/emploi.h"
#include "ui/kit/ecran.h"
#include "ui/kit/selecteur.h"
#include "ui/ressource/ressource.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QPushButton>

#include <chrono>
#include <memory>

namespace {

int eleves_demandes() {
    const QByteArray n = qgetenv("MIREVO_BANC_ELEVES");
    return n.isEmpty() ? 20000 : n.toInt();
}

// Three weeks after the start of the school year that holds today (else of the latest year): a
// school week and the next are both term weeks, so that the figures do not depend on the holidays
// of the day the benchmark runs.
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

// Turns the event loop, deferred deletes included, until the screen shown has loaded (60 s at most).
void laisser_charger(espace::Espace& s) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int i = 0; std::chrono::steady_clock::now() < limite; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* ecran = qobject_cast<ecran::EcranMetier*>(s.ecran_courant());
        if ((!ecran || !ecran->en_chargement()) && i >= 3) return;
    }
}

// Counts the agenda's paints.
struct Peintures : QObject {
    int n = 0;
    bool eventFilter(QObject*, QEvent* evenement) override {
        if (evenement->type() == QEvent::Paint) ++n;
        return false;
    }
};

struct Banc {
    banc::Ecole ecole{eleves_demandes()};
    api::instance::Marque marque;
    std::unique_ptr<attente::FileDattente> file;
    espace::OptionsEspace options;
    std::unique_ptr<espace::Espace> espace;
    emploi::EcranEmploiDuTemps* ecran = nullptr;
    QDate jour;

    Banc() {
        marque.nom = QStringLiteral("Mirevo");
        file = std::make_unique<attente::FileDattente>(ecole.dossier.path(), ecole.cle);
        options.dossier = ecole.dossier.path();
        espace = std::make_unique<espace::Espace>(ecole.client.get(), &ecole.capacites, &marque, ecole.cache.get(),
                                                  file.get(), ecole.miroir.get(), nullptr, options);
        espace->resize(1366, 900);
        espace->show();
        laisser_charger(*espace);
        espace->aller_a(QStringLiteral("emploi_du_temps"));
        laisser_charger(*espace);
        ecran = qobject_cast<emploi::EcranEmploiDuTemps*>(espace->ecran_courant());
        if (!ecran) return;
        jour = jour_de_classe(*ecole.miroir);
        // Everybody, on a school day (set up as a person leaves it, outside the measures).
        ecran->choix_enseignant->setCurrentIndex(0);
        essai::acces(*ecran)._choix_classe()->setCurrentIndex(0);
        essai::acces(*ecran)._aller(jour);
        laisser_charger(*espace);
    }
    ~Banc() { file->fermer(); }

    QPushButton* bouton_du_mode(const QString& code) const {
        for (const auto& [c, b] : ecran->boutons_mode)
            if (c == code) return b;
        return nullptr;
    }

    double lecture_des_creneaux_ms() {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ecole.miroir->lister(QStringLiteral("creneaux")).size());
        return banc::depuis_ms(t0);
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

// One gesture: its time to the end of the paints it asked (the loop turned until no paint came
// for 100 ms), the window's longest hold from the gesture to then, and the agenda's paints.
struct Geste {
    double ms = 0, tenue = 0;
    int peintures = 0;
};

template <class F> Geste mesurer_le_geste(Banc& b, F&& geste) {
    Geste g;
    Peintures peintures;
    b.ecran->agenda->installEventFilter(&peintures);
    g.tenue = banc::plus_longue_tenue_ms([&] {
        const auto t0 = std::chrono::steady_clock::now();
        geste();
        auto fin = std::chrono::steady_clock::now();
        int vues = -1;
        for (auto calme = std::chrono::steady_clock::now(); banc::depuis_ms(calme) < 100;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (peintures.n != vues) {
                vues = peintures.n;
                fin = std::chrono::steady_clock::now();
                calme = fin;
            }
        }
        g.ms = std::chrono::duration<double, std::milli>(fin - t0).count();
    });
    b.ecran->agenda->removeEventFilter(&peintures);
    g.peintures = peintures.n;
    return g;
}

// Reports the gestures' times, the longest hold and the counts of what the screen did.
struct Suivi {
    banc::Durees durees, tenues;
    double total = 0, base = 0, tenue = 0, premiere = -1;
    int peintures = 0;
    void ajouter(benchmark::State& state, const Geste& g, double base_ms) {
        if (premiere < 0) premiere = g.ms;
        durees.ajouter(g.ms);
        total += g.ms;
        base += base_ms;
        tenue = std::max(tenue, g.tenue);
        tenues.ajouter(g.tenue);
        peintures = std::max(peintures, g.peintures);
        state.SetIterationTime(g.ms / 1000.0);
    }
    void rapporter(benchmark::State& state, double objectif_ms, const Banc& b) const {
        banc::rapporter(state, total, base, "ms_lecture_creneaux", objectif_ms,
                        static_cast<double>(b.ecran->agenda->creneaux.size()));
        durees.poser(state);
        tenues.poser(state, "tenue_ms");
        state.counters["premiere_ms"] = premiere;
        state.counters["tenue_max_ms"] = tenue;
        state.counters["objectif_tenue_ms"] = 100;
        state.counters["peintures_max"] = peintures;
    }
};

bool pret(benchmark::State& state, Banc& b) {
    if (b.ecran) return true;
    state.SkipWithError("Pas d'emploi du temps dans l'espace.");
    return false;
}

// F5 on the whole school's week with nothing changed, through the workspace's dispatcher.
void BM_F5SansChangementDeToutLeMonde(benchmark::State& state) {
    Banc& b = banc();
    if (!pret(state, b)) return;
    b.bouton_du_mode(QStringLiteral("semaine"))->click();
    laisser_charger(*b.espace);
    // A first F5 as the screen came: what it shows was read by its opening.
    Suivi s;
    const int redessins = b.ecran->redessins, depliees = b.ecran->semaines_depliees;
    const int sans = b.ecran->relectures_sans_changement;
    for (auto _ : state) {
        const double base = b.lecture_des_creneaux_ms();
        s.ajouter(state, mesurer_le_geste(b, [&] { b.espace->executer(QStringLiteral("actualiser")); }), base);
    }
    s.rapporter(state, 200, b);
    state.counters["redessins"] = b.ecran->redessins - redessins;
    state.counters["semaines_depliees"] = b.ecran->semaines_depliees - depliees;
    state.counters["f5_sans_changement"] = b.ecran->relectures_sans_changement - sans;
}

// The screen keeps the weeks it unfolded until who it shows changes: a class chosen and
// everybody again, as a person does it, lets the weeks of an earlier repetition go, so that each
// repetition meets weeks never seen.
void oublier_les_semaines(Banc& b) {
    QComboBox* choix = essai::acces(*b.ecran)._choix_classe();
    if (choix->count() > 1) {
        choix->setCurrentIndex(1);
        laisser_charger(*b.espace);
    }
    choix->setCurrentIndex(0);
    laisser_charger(*b.espace);
}

// « ▶ » at each step, to a week never seen before: the whole school's week unfolded anew, in
// every repetition.
void BM_SuivanteNeuveDeToutLeMonde(benchmark::State& state) {
    Banc& b = banc();
    if (!pret(state, b)) return;
    b.bouton_du_mode(QStringLiteral("semaine"))->click();
    essai::acces(*b.ecran)._aller(b.jour.addDays(7 * 10));
    oublier_les_semaines(b);
    Suivi s;
    const int depliees = b.ecran->semaines_depliees;
    for (auto _ : state) {
        const double base = b.lecture_des_creneaux_ms();
        s.ajouter(state, mesurer_le_geste(b, [&] { b.ecran->bouton_suivant->click(); }), base);
    }
    s.rapporter(state, 150, b);
    state.counters["semaines_depliees"] = b.ecran->semaines_depliees - depliees;
}

// « Mois » from the week of everybody, a new month each time in every repetition (« Semaine » and the step to the
// next month's school day outside the measure).
void BM_MoisDeToutLeMonde(benchmark::State& state) {
    Banc& b = banc();
    if (!pret(state, b)) return;
    b.bouton_du_mode(QStringLiteral("semaine"))->click();
    oublier_les_semaines(b);
    Suivi s;
    int mois = 0;
    const int depliees = b.ecran->semaines_depliees;
    for (auto _ : state) {
        state.PauseTiming();
        b.bouton_du_mode(QStringLiteral("semaine"))->click();
        essai::acces(*b.ecran)._aller(b.jour.addMonths(++mois));
        laisser_charger(*b.espace);
        state.ResumeTiming();
        const double base = b.lecture_des_creneaux_ms();
        s.ajouter(state, mesurer_le_geste(b, [&] { b.bouton_du_mode(QStringLiteral("mois"))->click(); }), base);
    }
    s.rapporter(state, 1000, b);
    state.counters["semaines_depliees"] = b.ecran->semaines_depliees - depliees;
}

// The first class of the class chooser, then everybody again, each chosen in the chooser.
void BM_SemaineDUneClasse(benchmark::State& state) {
    Banc& b = banc();
    if (!pret(state, b)) return;
    b.bouton_du_mode(QStringLiteral("semaine"))->click();
    essai::acces(*b.ecran)._aller(b.jour);
    QComboBox* choix = essai::acces(*b.ecran)._choix_classe();
    if (choix->count() < 2) {
        state.SkipWithError("Pas de classe dans le choix des classes.");
        return;
    }
    Suivi s;
    for (auto _ : state) {
        state.PauseTiming();
        choix->setCurrentIndex(0);
        laisser_charger(*b.espace);
        state.ResumeTiming();
        const double base = b.lecture_des_creneaux_ms();
        s.ajouter(state, mesurer_le_geste(b, [&] { choix->setCurrentIndex(1); }), base);
    }
    s.rapporter(state, 100, b);
    choix->setCurrentIndex(0);
}

}  // namespace

BENCHMARK(BM_F5SansChangementDeToutLeMonde)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SuivanteNeuveDeToutLeMonde)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoisDeToutLeMonde)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SemaineDUneClasse)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return banc::principal_ecran(
        argc, argv,
        [] {
            ressource::poser_le_dossier_de_configuration(QDir::tempPath() + QStringLiteral("/banc-emploi"));
            inscriptions::inscrire_les_pages();
        },
        [] { courant().reset(); });
}
