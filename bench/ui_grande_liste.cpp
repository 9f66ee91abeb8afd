// The big lists of a large school as a person lives them in the whole workspace of the demo
// instance's head (`--eleves N` or MIREVO_BANC_ELEVES=N, 20,000 by default): the gestures sent as
// the window system sends them, to the widget a person touches, through the application's event
// dispatch (never a screen's own method).
// - A change of school on the pupils' list and on « Encaissements »: a click on the workspace's
//   school chooser, then a click on the other school in its open list. Measured: the time to the
//   list drawn for that school, and the window's longest hold meanwhile (target 100 ms at most).
//   Baseline of the same run: the mirror's own read of the rows the list shows, decoded.
// - A key in the pupils' search field (a letter, then Backspace, in turn), its pause over: the time
//   to the list drawn again and the longest hold (target 100 ms), against the same baseline.
// - The resident memory after « Encaissements », a school change and the change back (target
//   under 350 MB).
#include "commun/ecran.h"
#include "commun/espace_de_l_ecole.h"
#include "commun/mesure.h"
#include "commun/tenue.h"
#include "ui/cadre/espace.h"
#include "ui/kit/selecteur.h"
#include "ui/ressource/ressource.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QSize>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

int eleves() {
    const int n = qEnvironmentVariableIntValue("MIREVO_BANC_ELEVES");
    return n > 0 ? n : 20000;
}

// One school and its account for the whole run, and its workspace of 1366 × 768 made at the first
// measure, the active window.
struct Poste : banc::PosteDeLEcole {
    std::unique_ptr<espace::Espace> espace;
    Poste() : banc::PosteDeLEcole(eleves()) {}
    espace::Espace& ouvrir() {
        if (espace) return *espace;
        espace = nouvel_espace(QSize(1366, 768));
        QApplication::setActiveWindow(espace.get());
        return *espace;
    }
    // The baseline: the mirror's own read of the rows the list of `r` shows for `ecole`, decoded.
    double lecture_du_miroir_ms(const ressources::Ressource& r, const QString& ecole_vue) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::vector<Json> lues = ecole.miroir->lister(r.nom, r.par_ecole ? ecole_vue : QString(), Json(), r.ordre,
                                                            miroir::MAX_LIGNES, ecole.annees());
        benchmark::DoNotOptimize(lues.size());
        return banc::depuis_ms(t0);
    }
};

// What a measure of the list gathers, turn after turn: the time to the list drawn, the window's
// longest hold, the rows listed and the baseline's time; then what it reports.
struct Mesures {
    banc::Durees durees, tenues;
    double total = 0, total_base = 0, lignes = 0;
    void ajouter(benchmark::State& state, double ms, double tenue, double lignes_listees, double base_ms) {
        tenues.ajouter(tenue);
        durees.ajouter(ms);
        lignes = lignes_listees;
        total += ms;
        total_base += base_ms;
        state.SetIterationTime(ms / 1000.0);
    }
    void poser(benchmark::State& state) {
        banc::rapporter(state, total, total_base, "ms_lecture_du_miroir", 100, lignes);
        durees.poser(state);
        tenues.poser(state, "tenue_ms");
        state.counters["tenue_max_ms"] = *std::max_element(tenues.ms.begin(), tenues.ms.end());
        state.counters["objectif_tenue_ms"] = 100;
    }
};

std::unique_ptr<Poste>& courant() { return banc::courant<Poste>(); }
Poste& poste() { return banc::poste<Poste>(); }

// --- Gestures, as the window system delivers them ---

void souris(QWidget* w, QEvent::Type type, QPoint ici, Qt::MouseButtons boutons) {
    QMouseEvent evenement(type, QPointF(ici), QPointF(w->mapToGlobal(ici)), Qt::LeftButton, boutons, Qt::NoModifier);
    QApplication::sendEvent(w, &evenement);
}

void cliquer(QWidget* w, QPoint ici) {
    souris(w, QEvent::MouseButtonPress, ici, Qt::LeftButton);
    souris(w, QEvent::MouseButtonRelease, ici, Qt::NoButton);
}

void touche(QWidget* w, Qt::Key k, const QString& texte = QString()) {
    QKeyEvent appui(QEvent::KeyPress, k, Qt::NoModifier, texte);
    QApplication::sendEvent(w, &appui);
    QKeyEvent relache(QEvent::KeyRelease, k, Qt::NoModifier, texte);
    QApplication::sendEvent(w, &relache);
}

// The school at `rang` of the workspace's chooser taken as a person takes it: a click on the
// chooser opens its list, a click on the row chooses it. False when the list did not open or has
// no such row.
bool choisir_l_ecole(espace::Espace& e, int rang) {
    selecteur::Selecteur* s = e.selecteur;
    if (!s) return false;
    cliquer(s, s->rect().center());
    QCoreApplication::processEvents();
    QListView* liste = s->liste();
    if (!liste || !s->fenetre() || !s->fenetre()->isVisible()) return false;
    const QModelIndex index = liste->model()->index(rang, 0);
    if (!index.isValid()) return false;
    liste->scrollTo(index);
    const QPoint ici = liste->visualRect(index).center();
    souris(liste->viewport(), QEvent::MouseButtonPress, ici, Qt::LeftButton);
    souris(liste->viewport(), QEvent::MouseButtonRelease, ici, Qt::NoButton);
    return true;
}

// Turns the event loop until the screen shown has loaded (60 s at most).
void laisser_charger(espace::Espace& e) { banc::laisser_charger(e, 60000); }

// The list of `nom` shown in the workspace, loaded.
ressource::EcranRessource* montrer(espace::Espace& e, const QString& nom) {
    e.aller_a(QStringLiteral("r:") + nom);
    laisser_charger(e);
    return qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
}

QString ecole_au_rang(espace::Espace& e, int rang) { return e.selecteur->itemData(rang).toString(); }

void changer_d_ecole(benchmark::State& state, const QString& nom) {
    Poste& p = poste();
    espace::Espace& e = p.ouvrir();
    laisser_charger(e);
    ressource::EcranRessource* liste = montrer(e, nom);
    if (!liste || !e.selecteur || e.selecteur->count() < 2) {
        state.SkipWithError("no such list or a single school");
        return;
    }
    const ressources::Ressource& r = liste->ressource;
    const int depart = e.selecteur->currentIndex();
    Mesures m;
    int tour = 0;
    for (auto _ : state) {
        const int rang = (tour++ % 2 == 0) ? (depart == 0 ? 1 : 0) : depart;
        double ms = 0;
        bool choisie = false;
        const double tenue = banc::plus_longue_tenue_ms([&] {
            const auto t0 = std::chrono::steady_clock::now();
            choisie = choisir_l_ecole(e, rang);
            laisser_charger(e);
            ms = banc::depuis_ms(t0);
        });
        if (!choisie) {
            state.SkipWithError("the school chooser did not open");
            return;
        }
        m.ajouter(state, ms, tenue, liste->tableau->rowCount(), p.lecture_du_miroir_ms(r, ecole_au_rang(e, rang)));
    }
    m.poser(state);
    state.counters["memoire_mib"] = banc::memoire_mib();
}

void BM_ChangementDEcoleSurLesEleves(benchmark::State& state) { changer_d_ecole(state, QStringLiteral("eleves")); }
void BM_ChangementDEcoleSurLesEncaissements(benchmark::State& state) {
    changer_d_ecole(state, QStringLiteral("encaissements"));
}

// A key in the pupils' search field of the largest school: a letter, then Backspace, in turn,
// each followed by the pause after which the list follows the typing.
void BM_ToucheDansLeChampDesEleves(benchmark::State& state) {
    Poste& p = poste();
    espace::Espace& e = p.ouvrir();
    laisser_charger(e);
    ressource::EcranRessource* liste = montrer(e, QStringLiteral("eleves"));
    if (!liste) {
        state.SkipWithError("no pupils list");
        return;
    }
    const ressources::Ressource& r = liste->ressource;
    QLineEdit* champ = liste->recherche;
    champ->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    const QString ecole = p.ecole.client->ecole;
    // The moment the list was last drawn.
    std::chrono::steady_clock::time_point dessinee{};
    QObject::connect(liste->tableau->model(), &QAbstractItemModel::modelReset, liste,
                     [&dessinee] { dessinee = std::chrono::steady_clock::now(); });
    Mesures m;
    int tour = 0;
    for (auto _ : state) {
        const bool lettre = tour++ % 2 == 0;
        double ms = 0;
        const double tenue = banc::plus_longue_tenue_ms([&] {
            const auto t0 = std::chrono::steady_clock::now();
            if (lettre)
                touche(champ, Qt::Key_A, QStringLiteral("a"));
            else
                touche(champ, Qt::Key_Backspace);
            // The pause of the typing, then the list drawn for the text, and drawn again when a
            // cut list has read every row beside the window for a search: the last drawing counts.
            QDeadlineTimer limite(30000);
            while (!limite.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                if (dessinee > t0 && banc::depuis_ms(dessinee) > 500 && !liste->en_chargement()) break;
            }
            ms = std::chrono::duration<double, std::milli>(dessinee - t0).count();
        });
        m.ajouter(state, ms, tenue, liste->tableau->rowCount(), p.lecture_du_miroir_ms(r, ecole));
    }
    m.poser(state);
}

// « Encaissements », another school chosen at the chooser, then the first one again: the resident
// memory after each, and the peak over the three.
void BM_MemoireEncaissementsEtRetour(benchmark::State& state) {
    Poste& p = poste();
    double ouvert = 0, change = 0, retour = 0, pic = 0, depart = 0;
    for (auto _ : state) {
        espace::Espace& e = p.ouvrir();
        laisser_charger(e);
        depart = banc::memoire_mib();
        banc::oublier_le_pic();
        const auto t0 = std::chrono::steady_clock::now();
        if (!montrer(e, QStringLiteral("encaissements")) || !e.selecteur || e.selecteur->count() < 2) {
            state.SkipWithError("no « Encaissements » or a single school");
            return;
        }
        ouvert = banc::memoire_mib();
        const int rang = e.selecteur->currentIndex();
        if (!choisir_l_ecole(e, rang == 0 ? 1 : 0)) {
            state.SkipWithError("the school chooser did not open");
            return;
        }
        laisser_charger(e);
        change = banc::memoire_mib();
        choisir_l_ecole(e, rang);
        laisser_charger(e);
        retour = banc::memoire_mib();
        pic = banc::pic_mib();
        state.SetIterationTime(banc::depuis_ms(t0) / 1000.0);
        std::fprintf(stderr,
                     "[mémoire] avant %.1f MiB, « Encaissements » %.1f MiB, autre école %.1f MiB, retour %.1f MiB, pic "
                     "%.1f MiB\n",
                     depart, ouvert, change, retour, pic);
    }
    state.counters["depart_mib"] = depart;
    state.counters["encaissements_mib"] = ouvert;
    state.counters["autre_ecole_mib"] = change;
    state.counters["apres_retour_mib"] = retour;
    state.counters["objectif_apres_retour_mib"] = 350;
    state.counters["pic_mib"] = pic;
}

}  // namespace

BENCHMARK(BM_MemoireEncaissementsEtRetour)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangementDEcoleSurLesEleves)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangementDEcoleSurLesEncaissements)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToucheDansLeChampDesEleves)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return banc::principal_ecran(
        argc, argv,
        [] {
            ressource::poser_le_dossier_de_configuration(QDir::tempPath() + QStringLiteral("/banc-grande-liste"));
            poste();
        },
        [] {
            if (courant()) {
                courant()->espace.reset();
                courant()->file.fermer();
            }
            courant().reset();
        });
}
