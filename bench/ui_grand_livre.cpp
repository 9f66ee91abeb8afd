// The ledger screen on a mirror of 8,000 journal entries holding 20,000 lines over 300 accounts,
// the cash account 571 carrying 5,000 of them. Targets: opening the ledger (the mirror's three
// reads and the first drawing, its class and treasury charts included) under 1 s; one keystroke
// in its search (the ledger computed again from the whole journal, the table and both charts
// redrawn) under 100 ms; the thread of the 5,000-line account
// under 100 ms. Baseline of the same run: the mirror's own read of the school's entries, decoded.
#include "api/client.h"
#include "regles/compta/grand_livre.h"
#include "stockage/miroir.h"
#include "ui/etablissement/grand_livre.h"
#include "ui/kit/theme.h"

#include <benchmark/benchmark.h>

#include "commun/ecran.h"
#include "commun/mesure.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace {

// Measures the ledger screen on generated data. One fixture fills a mirror in a temporary folder
// with accounts, school years and journal entries, then hands out screens that read from it. Three
// benchmarks drive such a screen through its own widgets and turn the event loop inside the timed
// section, so that the drawing counts; a fourth times the thread's computation alone. Each round
// also times a plain read of the same entries, reported beside the measure as its baseline. The
// times are passed to the library by hand, which keeps that baseline out of them.
constexpr int ECRITURES = 8000;
constexpr int COMPTES = 300;
constexpr int LIGNES_DE_CAISSE = 5000;

// A positive amount as decimal text, from 500.10 to 200000.99. The cents start at 10, so they have
// two digits without padding: draws of 3 and 7 give 500 * 4 and 10 + 7, hence "2000.17".
std::string montant(QRandomGenerator& hasard) {
    return std::to_string(500 * (1 + hasard.bounded(400))) + "." + std::to_string(10 + hasard.bounded(90));
}

struct Poste {
    // Declared before the mirror so that it is destroyed after it: the folder is removed from disk
    // only once the mirror that works in it is gone.
    QTemporaryDir dossier;
    std::unique_ptr<miroir::Miroir> m;
    api::client::ClientApi client{QStringLiteral("http://127.0.0.1:9/api/v1")};
    long long lignes = 0;

    Poste() {
        // A fixed seed: every run draws the same amounts, accounts and dates, so the figures of
        // two runs compare the same work.
        QRandomGenerator hasard(79);
        m = std::make_unique<miroir::Miroir>(dossier.path(), QStringLiteral("https://demo.example|comptable"));
        client.ecole = QStringLiteral("ecole-1");
        std::vector<Json> comptes;
        // Indexed by the digits of the account's id: the lines below cut the four characters of
        // "cpt-" and look the number up here. Ids and positions must therefore stay in step.
        std::vector<std::string> numeros;
        for (int c = 0; c < COMPTES; ++c) {
            // The last three digits are 100 + c, so no two numbers are equal, and four digits keep
            // them apart from 571. Account 17 gives 1 + 17 % 8 = 2, then 117: "2117".
            const std::string numero = c == 0 ? "571" : std::to_string(1 + c % 8) + std::to_string(100 + c);
            numeros.push_back(numero);
            comptes.push_back(Json{{"id", "cpt-" + std::to_string(c)},
                                   {"numero", numero},
                                   {"intitule", "Compte " + numero},
                                   {"type_compte", c % 3 == 0   ? "actif"
                                                   : c % 3 == 1 ? "charge"
                                                                : "produit"},
                                   {"imputable", true}});
        }
        m->poser(QStringLiteral("comptes-comptables"), comptes, false, 1);
        m->poser(QStringLiteral("annees-scolaires"),
                 std::vector<Json>{Json{{"id", "a1"},
                                        {"libelle", "2025-2026"},
                                        {"date_debut", "2025-10-01"},
                                        {"date_fin", "2026-06-30"},
                                        {"est_active", true},
                                        {"ecole", "ecole-1"}},
                                   Json{{"id", "a0"},
                                        {"libelle", "2024-2025"},
                                        {"date_debut", "2024-10-01"},
                                        {"date_fin", "2025-06-30"},
                                        {"est_active", false},
                                        {"ecole", "ecole-1"}}},
                 false, 1);
        // 4,000 entries of two lines and 4,000 of three: 20,000 lines; 5,000 of them on 571.
        std::vector<Json> page;
        // Counts the lines already put on the cash account, to stop at the exact total.
        int caisse = 0;
        for (int i = 0; i < ECRITURES; ++i) {
            const int n = i % 2 == 0 ? 2 : 3;
            Json l = Json::array();
            const std::string m1 = montant(hasard);
            // Draws from cpt-1 to cpt-299, never cpt-0: a counterpart on the cash account would
            // push it past its 5,000 lines.
            const auto autre = [&] { return "cpt-" + std::to_string(1 + hasard.bounded(COMPTES - 1)); };
            // Seven entries in eight debit the cash account until the quota is met. 714 groups of
            // eight give 4,998 lines, and the entries 5712 and 5713 bring the last two; the later
            // ones debit other accounts.
            const bool a_la_caisse = caisse < LIGNES_DE_CAISSE && (i % 8 != 7);
            if (a_la_caisse) ++caisse;
            l.push_back(Json{{"compte", a_la_caisse ? std::string("cpt-0") : autre()},
                             {"libelle", "Ligne"},
                             {"debit", m1},
                             {"credit", "0.00"}});
            // Both shapes balance: the first line's debit comes back as one credit of the same
            // amount, and the third line, when there is one, is zero on both sides.
            if (n == 2) {
                l.push_back(Json{{"compte", autre()}, {"libelle", "Contrepartie"}, {"debit", "0.00"}, {"credit", m1}});
            } else {
                l.push_back(Json{{"compte", autre()}, {"libelle", "Part"}, {"debit", "0.00"}, {"credit", m1}});
                l.push_back(Json{{"compte", autre()}, {"libelle", "Arrondi"}, {"debit", "0.00"}, {"credit", "0.00"}});
            }
            // Each line names its account's number too, as the server serves it: the charts read it.
            for (Json& x : l) x["compte_numero"] = numeros[std::stoul(x["compte"].get<std::string>().substr(4))];
            lignes += n;
            // From 2024-10-01 to 599 days later, 2026-05-23: the entries fall in both school
            // years, and some in the summer of 2025 that belongs to neither.
            const QDate jour = QDate(2024, 10, 1).addDays(static_cast<int>(hasard.bounded(600)));
            page.push_back(Json{{"id", "ecr-" + std::to_string(i)},
                                {"ecole", "ecole-1"},
                                {"date", jour.toString(Qt::ISODate).toStdString()},
                                {"libelle", "Écriture " + std::to_string(i)},
                                {"numero_piece", "OD-" + std::to_string(100000 + i)},
                                {"statut", i % 50 == 0 ? "brouillard" : "validee"},
                                {"created_at", jour.toString(Qt::ISODate).toStdString() + "T08:00:00Z"},
                                {"lignes", l}});
            // Entries are stored only by full pages. 8,000 makes exactly 16 of them; with a count
            // that is not a multiple of 500, the last entries would never reach the mirror.
            if (page.size() == 500) {
                m->poser(QStringLiteral("ecritures"), page, false, 1);
                page.clear();
            }
        }
    }

    // A new screen, owned by the caller, which borrows the client and the mirror of this fixture
    // and must not outlive them. It is shown but not loaded: the caller decides when charger()
    // runs, inside or outside its timing.
    std::unique_ptr<ui::grand_livre::EcranGrandLivre> ecran() {
        auto e = std::make_unique<ui::grand_livre::EcranGrandLivre>(&client, nullptr, nullptr);
        e->miroir = m.get();
        e->resize(1280, 800);
        e->show();
        return e;
    }

    // The raw read of the rows the ledger reads, decoded, without the screen.
    double lecture_du_miroir_ms() {
        const auto t0 = std::chrono::steady_clock::now();
        const std::vector<Json> ecritures = m->lister(QStringLiteral("ecritures"), client.ecole);
        benchmark::DoNotOptimize(ecritures.size());
        // The time is taken before the vector is destroyed, so freeing the rows is not counted.
        return banc::depuis_ms(t0);
    }
};

Poste& poste() {
    // Built at the first call and shared by the benchmarks, so the data is generated once, outside
    // the timed sections.
    static Poste p;
    return p;
}

void BM_OuvrirLeGrandLivre(benchmark::State& state) {
    Poste& p = poste();
    double total = 0, base = 0, n = 0;
    int cartes = 0;
    for (auto _ : state) {
        auto e = p.ecran();
        // The clock starts once the screen is made; the loading and the events it leaves pending,
        // painting included, are what is timed.
        const auto t0 = std::chrono::steady_clock::now();
        e->charger();
        QCoreApplication::processEvents();
        const double ms = banc::depuis_ms(t0);
        n = static_cast<double>(e->tableau->rowCount());
        cartes = e->graphiques->count();
        total += ms;
        base += p.lecture_du_miroir_ms();
        // The library expects seconds, while the measures here are in milliseconds.
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, base, "ms_lecture_miroir", 1000, n);
    state.counters["graphiques"] = cartes;  // the chart cards drawn
}

void BM_FrappeDansLaRecherche(benchmark::State& state) {
    Poste& p = poste();
    auto e = p.ecran();
    e->charger();
    // Set before the loop, so that whatever the choice sets off stays out of the timing of the
    // keystrokes.
    e->choix_annee->setCurrentIndex(0);
    double total = 0, base = 0, n = 0;
    int cartes = 0;
    bool bascule = false;
    for (auto _ : state) {
        bascule = !bascule;
        const auto t0 = std::chrono::steady_clock::now();
        // The text must differ at each round, since a QLineEdit given the text it already holds
        // signals no change. Going from "1" to "11" and back stands for a key typed, then erased.
        e->recherche->setText(bascule ? QStringLiteral("1") : QStringLiteral("11"));
        QCoreApplication::processEvents();
        const double ms = banc::depuis_ms(t0);
        n = static_cast<double>(e->tableau->rowCount());
        cartes = e->graphiques->count();
        total += ms;
        base += p.lecture_du_miroir_ms();
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, base, "ms_lecture_miroir", 100, n);
    state.counters["graphiques"] = cartes;  // the chart cards drawn
}

void BM_FilDuCompteDeCaisse(benchmark::State& state) {
    Poste& p = poste();
    auto e = p.ecran();
    e->charger();
    e->choix_annee->setCurrentIndex(0);
    // The row is found by its account number in the first column, so the benchmark doesn't depend
    // on the order of the table.
    int rang = -1;
    for (int r = 0; r < e->tableau->rowCount(); ++r)
        if (e->tableau->item(r, 0)->text() == QLatin1String("571")) rang = r;
    double total = 0, base = 0, n = 0;
    for (auto _ : state) {
        // Selecting a row that is already selected changes nothing and would leave the thread as
        // it is. Clearing first, before the clock starts, makes each round a real change.
        e->tableau->clearSelection();
        const auto t0 = std::chrono::steady_clock::now();
        e->tableau->selectRow(rang);
        QCoreApplication::processEvents();
        const double ms = banc::depuis_ms(t0);
        n = static_cast<double>(e->tableau_fil->rowCount());
        total += ms;
        base += p.lecture_du_miroir_ms();
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, base, "ms_lecture_miroir", 100, n);
}

// The thread's computation alone, without the table: how the 100 ms share out.
void BM_FilCalculSeul(benchmark::State& state) {
    Poste& p = poste();
    // Read once, ahead of the loop: only the walk through the entries is timed.
    const std::vector<Json> ecritures = p.m->lister(QStringLiteral("ecritures"), p.client.ecole);
    double total = 0, base = 0, n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // The id and the type must match what the fixture gave account 0, which is the cash
        // account: 0 % 3 is 0, hence "actif".
        const auto fil = grand_livre::mouvements(ecritures, QStringLiteral("cpt-0"), QStringLiteral("actif"));
        const double ms = banc::depuis_ms(t0);
        n = static_cast<double>(fil.size());
        total += ms;
        base += p.lecture_du_miroir_ms();
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, base, "ms_lecture_miroir", 100, n);
}

}  // namespace

// Manual time makes the library use the durations given by the loop, not its own clock, which
// would include the baseline read and the making of the screen. The number of rounds is fixed,
// whatever the time they add up to.
BENCHMARK(BM_OuvrirLeGrandLivre)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrappeDansLaRecherche)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilDuCompteDeCaisse)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilCalculSeul)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The benchmarks are registered before main starts, but the fixture and its screens wait for the
// first measure: widgets can't be made before the application exists.
int main(int argc, char** argv) { return banc::principal_ecran(argc, argv); }
