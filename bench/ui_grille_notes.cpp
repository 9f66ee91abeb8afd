// The grade grid of a class of 40 pupils on the grades screen, shown at 1024×600 offscreen.
// Targets: opening the grid from the read cache and drawing it under 100 ms; one cell change (the
// absence rule and the count line, then the grid painted) under 16 ms; the distribution's redraw
// once its timer is due (the card rebuilt, laid out and painted; the 400 ms wait itself is not
// measured) under 100 ms. Baseline of the same run: a bare QTableWidget of the same size filled
// with the same 40 × 5 cells as plain items, then painted.
#include "api/capacites.h"
#include "api/client.h"
#include "commun/ecran.h"
#include "commun/mesure.h"
#include "socle/erreurs.h"
#include "soutien/acces/enseignant.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "ui/enseignant/notes.h"
#include "ui/kit/theme.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <memory>

namespace {

constexpr int ELEVES = 40;
const QString COMPTE = QStringLiteral("enseignant");
const QString EVALUATION = QStringLiteral("ev-40");

// A draft homework out of 20: most pupils marked in quarters, a few absent, a few not marked yet.
Json grille_de_la_classe() {
    Json lignes = Json::array();
    for (int e = 0; e < ELEVES; ++e) {
        const bool absent = e % 13 == 5;
        const bool sans_note = e % 9 == 4;
        const int quarts = 24 + (e * 37) % 52;
        const std::string valeur = std::to_string(quarts / 4) + "." +
                                   (quarts % 4 == 0   ? "00"
                                    : quarts % 4 == 1 ? "25"
                                    : quarts % 4 == 2 ? "50"
                                                      : "75");
        lignes.push_back(Json{{"eleve", "el-" + std::to_string(e)},
                              {"nom_complet", "Élève " + std::to_string(e) + " Diarra"},
                              {"matricule", "MAT-" + std::to_string(1000 + e)},
                              {"valeur", absent || sans_note ? Json() : Json(valeur)},
                              {"absent", absent},
                              {"appreciation", absent         ? "Absent"
                                               : quarts >= 56 ? "Bien"
                                                              : "Passable"}});
    }
    return Json{{"evaluation",
                 {{"id", json::utf8(EVALUATION)},
                  {"titre", "Devoir n° 2"},
                  {"type_eval", "devoir"},
                  {"type_display", "Devoir"},
                  {"bareme", "20.00"},
                  {"coefficient", "2.00"},
                  {"statut", "brouillon"},
                  {"modifiable", true}}},
                {"lignes", lignes}};
}

struct Poste {
    QTemporaryDir dossier;
    // No network: every read falls back on the read cache at once.
    api::client::ClientApi client{
        QStringLiteral("http://127.0.0.1:9/api/v1"), std::nullopt,
        [](const api::client::Requete&) -> api::client::Reponse { throw HorsLigne(QStringLiteral("Pas de réseau.")); }};
    capacites::Capacites capacites;
    cache::Cache cache{dossier.path(), COMPTE};
    attente::FileDattente file{dossier.path(), COMPTE};
    std::unique_ptr<notes::EcranNotes> ecran;
    std::unique_ptr<QTableWidget> nue;
    Json charge = grille_de_la_classe();

    Poste() {
        cache.poser(client.racine(), api::enseignant::chemin_du_tableau(EVALUATION), charge, client.ecole);
        ecran = std::make_unique<notes::EcranNotes>(&client, &capacites, &cache);
        ecran->file = &file;
        ecran->resize(1024, 600);
        ecran->show();
        nue = std::make_unique<QTableWidget>(0, 5);
        nue->resize(ecran->saisie->grille->size());
        nue->show();
        QApplication::processEvents();
    }

    notes::PanneauSaisie& saisie() { return *ecran->saisie; }

    // The same cells as plain items in a bare table, painted.
    double table_nue_ms() {
        const auto t0 = std::chrono::steady_clock::now();
        nue->setRowCount(0);
        nue->setRowCount(ELEVES);
        int r = 0;
        for (const Json& l : charge["lignes"]) {
            const auto texte = [&l](const char* cle) {
                return l[cle].is_string() ? json::qstring(l[cle].get<std::string>()) : QString();
            };
            nue->setItem(r, 0, new QTableWidgetItem(texte("nom_complet")));
            nue->setItem(r, 1, new QTableWidgetItem(texte("matricule")));
            nue->setItem(r, 2, new QTableWidgetItem(texte("valeur").replace(QLatin1Char('.'), QLatin1Char(','))));
            auto* absent = new QTableWidgetItem();
            absent->setCheckState(l["absent"] == true ? Qt::Checked : Qt::Unchecked);
            nue->setItem(r, 3, absent);
            nue->setItem(r, 4, new QTableWidgetItem(texte("appreciation")));
            ++r;
        }
        nue->viewport()->repaint();
        return banc::depuis_ms(t0);
    }
};

// Made at the first measure, gone before the application: its widgets need it alive.
std::unique_ptr<Poste> poste_;

Poste& poste() {
    if (!poste_) poste_ = std::make_unique<Poste>();
    return *poste_;
}

void BM_OuvrirLaGrilleDepuisLeCache(benchmark::State& state) {
    Poste& p = poste();
    double total = 0, base = 0, lignes = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        p.saisie().ouvrir(EVALUATION);
        p.saisie().grille->viewport()->repaint();
        const double ms = banc::depuis_ms(t0);
        lignes = p.saisie().grille->rowCount();
        essai::acces(p.saisie())._minuteur_histogramme()->stop();
        total += ms;
        base += p.table_nue_ms();
        state.SetIterationTime(ms / 1000.0);
    }
    if (lignes != ELEVES) state.SkipWithError("la grille n'a pas été lue dans le cache");
    banc::rapporter(state, total, base, "table_nue_ms", 100, lignes);
}

void BM_ChangerUneCellule(benchmark::State& state) {
    Poste& p = poste();
    p.saisie().ouvrir(EVALUATION);
    QTableWidget* g = p.saisie().grille;
    double total = 0, base = 0;
    int tour = 0;
    for (auto _ : state) {
        // One change at a time, each pupil in turn: ticked absent (his mark goes, the count
        // follows), then on the next round unticked, then on the one after given a mark again.
        const int rang = tour % ELEVES;
        const int geste = (tour / ELEVES) % 3;
        ++tour;
        QTableWidgetItem* absent = g->item(rang, notes::COL_ABSENT);
        QTableWidgetItem* note = g->item(rang, notes::COL_NOTE);
        const auto t0 = std::chrono::steady_clock::now();
        if (geste == 0)
            absent->setCheckState(Qt::Checked);
        else if (geste == 1)
            absent->setCheckState(Qt::Unchecked);
        else
            note->setText(QStringLiteral("12,5"));
        g->viewport()->repaint();
        p.saisie().compte->repaint();
        const double ms = banc::depuis_ms(t0);
        essai::acces(p.saisie())._minuteur_histogramme()->stop();
        total += ms;
        base += p.table_nue_ms();
        state.SetIterationTime(ms / 1000.0);
    }
    // What the count line says at the end (every pupil marked again): the marks entered.
    int saisies = 0;
    for (const auto& l : p.saisie().lignes()) saisies += !l.absent && !l.valeur.isEmpty();
    banc::rapporter(state, total, base, "table_nue_ms", 16, saisies);
}

void BM_RedessinerLaRepartition(benchmark::State& state) {
    Poste& p = poste();
    p.saisie().ouvrir(EVALUATION);
    QTableWidget* g = p.saisie().grille;
    double total = 0, base = 0, cartes = 0, objets_au_depart = -1;
    int tour = 0;
    for (auto _ : state) {
        // A mark changed, as typed; the timer is then due and its redraw is what is measured.
        g->item(tour % ELEVES, notes::COL_ABSENT)->setCheckState(Qt::Unchecked);
        g->item(tour % ELEVES, notes::COL_NOTE)->setText(QString::number(8 + tour % 12));
        ++tour;
        essai::acces(p.saisie())._minuteur_histogramme()->stop();
        const auto t0 = std::chrono::steady_clock::now();
        essai::acces(p.saisie())._dessiner_l_histogramme();
        QCoreApplication::sendPostedEvents();
        // The chart replaced goes as the event loop would take it (a bare sendPostedEvents() never
        // runs deferred deletes: the old charts would pile up and each redraw grow).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        p.saisie().repaint();
        const double ms = banc::depuis_ms(t0);
        if (objets_au_depart < 0) objets_au_depart = static_cast<double>(p.saisie().findChildren<QObject*>().size());
        cartes = p.saisie().zone_histogramme->count();
        total += ms;
        base += p.table_nue_ms();
        state.SetIterationTime(ms / 1000.0);
    }
    if (cartes != 1) state.SkipWithError("la répartition n'a pas été dessinée");
    banc::rapporter(state, total, base, "table_nue_ms", 100, cartes);
    // The panel's objects after the first redraw and after the last: equal when nothing piles up.
    state.counters["objets_apres_le_premier"] = objets_au_depart;
    state.counters["objets_a_la_fin"] = static_cast<double>(p.saisie().findChildren<QObject*>().size());
}

}  // namespace

BENCHMARK(BM_OuvrirLaGrilleDepuisLeCache)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangerUneCellule)->UseManualTime()->Iterations(120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedessinerLaRepartition)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return banc::principal_ecran(argc, argv, {}, [] { poste_.reset(); });
}
