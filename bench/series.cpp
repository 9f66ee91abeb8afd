// The chart series over a school's year of mirror rows: 100,000 payments summed per month and
// stacked per month by payment mode, 100,000 absences stacked per day by kind and counted per
// weekday, the collection schedule of a year of 20,000 enrolments and those payments, the
// treasury over 20,000 journal lines. Target: under 100 ms each. Baseline of the same run:
// reading those rows from the mirror (the list a screen reads before it counts them).
// The payments list's three catalogue charts over those 100,000 payments (the collection of the
// year through `autres`, 10,000 enrolments): at most 3 times the baseline of the same run, one
// pass over the same rows that reads date, status and amount and sums per month.
#include "regles/series/series.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"

#include <benchmark/benchmark.h>

#include "commun/mesure.h"

#include <QDate>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <map>
#include <memory>

namespace {

// Times chart calculations over synthetic school rows that are generated once and kept in a
// temporary mirror. annee() builds the data on first use and the benchmarks share it. mesurer
// lists the rows again in each iteration and times the reading and the calculation apart, while
// contre_une_passe lists them once and times a plain summing pass beside each series. Both hand
// only the calculation's time to the library through SetIterationTime, so each registration needs
// UseManualTime.
constexpr int LIGNES = 100000;
// Row dates count back from this day and the series receive it as the current day, so the rows
// that fall inside a window do not change with the real date.
const QDate AUJOURDHUI(2026, 6, 15);

// Gives a random time on the day `jours_avant` days before AUJOURDHUI: 10 can give
// 2026-06-05T08:03:09.000042Z. The fraction is zero-padded to six digits, and UTC is written as Z
// or +00:00 at random, so date parsing meets both spellings.
std::string horodatage(QRandomGenerator& hasard, int jours_avant) {
    const QDate d = AUJOURDHUI.addDays(-jours_avant);
    const auto deux = [](quint32 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    const QString t = d.toString(Qt::ISODate) + QLatin1Char('T') + deux(hasard.bounded(24)) + QLatin1Char(':') +
                      deux(hasard.bounded(60)) + QLatin1Char(':') + deux(hasard.bounded(60)) + QLatin1Char('.') +
                      QStringLiteral("%1").arg(hasard.bounded(1000000), 6, 10, QLatin1Char('0')) +
                      (hasard.bounded(2) == 0 ? QStringLiteral("Z") : QStringLiteral("+00:00"));
    return t.toStdString();
}

// `dossier` is declared before `m` so that the mirror is destroyed first, while its directory
// still exists.
struct Annee {
    QTemporaryDir dossier;
    std::unique_ptr<miroir::Miroir> m;

    Annee() {
        // The fixed seed repeats the same sequence in each run. The loops below share this
        // generator, so adding or removing a draw changes all the rows that follow.
        QRandomGenerator hasard(2026);
        m = std::make_unique<miroir::Miroir>(dossier.path(), QStringLiteral("https://reseau-demo.example|comptable"));
        // The bound drawn for `mode` below must stay equal to the number of entries here, as must
        // the one for `type` with the next table.
        static const char* modes[] = {"Espèces",  "Wave",   "Orange Money",     "Moov Money",
                                      "Virement", "Chèque", "MTN Mobile Money", "Free Money"};
        static const char* types[] = {"Absence",          "Retard", "Exclusion",  "Dispense",
                                      "Sortie anticipée", "Malade", "Convocation"};
        std::vector<Json> page;
        for (int i = 0; i < LIGNES; ++i) {
            const int mode = static_cast<int>(hasard.bounded(8));
            // Payment i belongs to enrolment i % 20000, so each enrolment gets five, and the class
            // agrees with the enrolment row: i = 20005 gives ins-5 and Classe 5. Dates reach back
            // 399 days, to 12 May 2025, so some rows fall before a twelve-month window. One row in
            // 31 is cancelled. `mois` and `annee` follow a school year: i = 8 gives 9 and 2025, i
            // = 7 gives 8 and 2026.
            page.push_back(Json{{"id", "enc-" + std::to_string(i)},
                                {"ecole", "ecole-1"},
                                {"reference", "REC-LMB-2025-P001-" + std::to_string(100000 + i)},
                                {"inscription", "ins-" + std::to_string(i % 20000)},
                                {"eleve_nom", "Aïssata Traoré"},
                                {"classe_nom", "Classe " + std::to_string(i % 20000 % 20)},
                                {"date_paiement", horodatage(hasard, static_cast<int>(hasard.bounded(400)))},
                                {"montant", 5000 * (1 + static_cast<int>(hasard.bounded(30)))},
                                {"mode", modes[mode]},
                                {"mode_libelle", modes[mode]},
                                {"statut", i % 31 == 0 ? "annulee" : "paye"},
                                {"type_paiement", i % 10 == 0 ? "inscription" : "scolarite"},
                                {"mois", 1 + (i % 12)},
                                {"annee", (i % 12) >= 8 ? 2025 : 2026},
                                {"created_at", "2025-09-01T08:12:44.123456Z"}});
            // Rows are written only in full pages of 500, and the loops share `page`. Each row
            // count must therefore be a multiple of 500: a remainder would be written with the
            // next resource, or lost after the last loop.
            if (page.size() == 500) {
                m->poser(QStringLiteral("encaissements"), page, false, 1);
                page.clear();
            }
        }
        for (int i = 0; i < LIGNES; ++i) {
            const int type = static_cast<int>(hasard.bounded(7));
            // `date` and `created_at` come from separate draws, so a row may be created before or
            // after the day of its absence.
            page.push_back(
                Json{{"id", "abs-" + std::to_string(i)},
                     {"ecole", "ecole-1"},
                     {"eleve", "el-" + std::to_string(i % 20000)},
                     {"eleve_nom", "Moussa Diallo"},
                     {"date",
                      AUJOURDHUI.addDays(-static_cast<int>(hasard.bounded(300))).toString(Qt::ISODate).toStdString()},
                     {"heures", 1 + static_cast<int>(hasard.bounded(4))},
                     {"type", types[type]},
                     {"type_libelle", types[type]},
                     {"justifiee", hasard.bounded(2) == 0},
                     {"created_at", horodatage(hasard, static_cast<int>(hasard.bounded(300)))}});
            if (page.size() == 500) {
                m->poser(QStringLiteral("absences"), page, false, 1);
                page.clear();
            }
        }
        for (int i = 0; i < 20000; ++i) {
            // The ids ins-0 to ins-19999 are the ones the payments refer to. The amounts cycle
            // with i: ins-10 is validated in Classe 10, with 250000 + 5000 * 3 = 265000 of tuition
            // and a discount of 25000.
            page.push_back(Json{{"id", "ins-" + std::to_string(i)},
                                {"ecole", "ecole-1"},
                                {"eleve", "el-" + std::to_string(i)},
                                {"annee_scolaire", "an-2025"},
                                {"classe_nom", "Classe " + std::to_string(i % 20)},
                                {"statut", i % 17 == 0 ? "en_attente" : "validee"},
                                {"frais_inscription", 25000},
                                {"montant_scolarite", 250000 + 5000 * (i % 7)},
                                {"remise", i % 5 == 0 ? 25000 : 0}});
            if (page.size() == 500) {
                m->poser(QStringLiteral("inscriptions"), page, false, 1);
                page.clear();
            }
        }
        static const char* comptes[] = {"521100", "571000", "411100", "706100", "622000", "601000"};
        for (int i = 0; i < 10000; ++i) {
            // An offset of 3 among 6 accounts never pairs an account with itself, and puts each
            // one on both sides: i = 0 debits 521100 and credits 706100, i = 3 does the reverse.
            const std::string a = comptes[i % 6], b = comptes[(i + 3) % 6];
            const int montant = 1000 * (1 + static_cast<int>(hasard.bounded(200)));
            // Each entry holds two lines of equal amount, one debit and one credit, so 10,000
            // entries give 20,000 balanced lines. Dates go back up to 699 days, so many entries
            // precede the last twelve months.
            page.push_back(
                Json{{"id", "ecr-" + std::to_string(i)},
                     {"ecole", "ecole-1"},
                     {"statut", i % 23 == 0 ? "brouillard" : "validee"},
                     {"date",
                      AUJOURDHUI.addDays(-static_cast<int>(hasard.bounded(700))).toString(Qt::ISODate).toStdString()},
                     {"libelle", "Écriture " + std::to_string(i)},
                     {"lignes", Json::array({Json{{"compte_numero", a}, {"debit", montant}, {"credit", 0}},
                                             Json{{"compte_numero", b}, {"debit", 0}, {"credit", montant}}})}});
            if (page.size() == 500) {
                m->poser(QStringLiteral("ecritures"), page, false, 1);
                page.clear();
            }
        }
    }
};

// Built at the first call and kept until the program ends. Callers fetch it before their timing
// loop, so filling the mirror is not measured. Rows changed by one benchmark would be seen by the
// next.
Annee& annee() {
    static Annee a;
    return a;
}

// Runs `calcul` on the rows of `ressource` and, if `autre` is named, on that second list too;
// otherwise the second argument is an empty vector. `calcul` returns the size of its result, which
// is reported from the last iteration.
template <class F>
void mesurer(benchmark::State& state, const QString& ressource, F&& calcul, const QString& autre = {}) {
    Annee& a = annee();
    double total = 0, total_base = 0;
    std::size_t n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Listing inside the loop gives each iteration its own baseline, which covers both lists
        // when there are two. The vectors are freed after t2, outside the measured time.
        const std::vector<Json> lignes = a.m->lister(ressource);
        const std::vector<Json> autres = autre.isEmpty() ? std::vector<Json>() : a.m->lister(autre);
        const auto t1 = std::chrono::steady_clock::now();
        // The series built inside `calcul` is also destroyed there, so its release counts in the
        // measured time.
        n = calcul(lignes, autres);
        const auto t2 = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(t2 - t1).count();
        total += ms;
        total_base += std::chrono::duration<double, std::milli>(t1 - t0).count();
        // The library expects seconds: 42 ms is passed as 0.042.
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, total_base, "ms_lecture_miroir", 100, static_cast<double>(n));
}

void BM_ParMoisMontants(benchmark::State& state) {
    mesurer(state, QStringLiteral("encaissements"), [](const std::vector<Json>& lignes, const std::vector<Json>&) {
        return series::par_mois(lignes, QStringLiteral("date_paiement"), QStringLiteral("montant"), 12, AUJOURDHUI)
            .size();
    });
}

void BM_ParMoisEmpileParMode(benchmark::State& state) {
    mesurer(state, QStringLiteral("encaissements"), [](const std::vector<Json>& lignes, const std::vector<Json>&) {
        return series::par_mois_empile(lignes, QStringLiteral("date_paiement"), QStringLiteral("mode_libelle"), {}, 12,
                                       AUJOURDHUI)
            .barres.size();
    });
}

void BM_ParJourEmpileParType(benchmark::State& state) {
    mesurer(state, QStringLiteral("absences"), [](const std::vector<Json>& lignes, const std::vector<Json>&) {
        return series::par_jour_empile(lignes, QStringLiteral("date"), QStringLiteral("type_libelle"), 14, AUJOURDHUI)
            .barres.size();
    });
}

void BM_ParJourDeSemaine(benchmark::State& state) {
    mesurer(state, QStringLiteral("absences"), [](const std::vector<Json>& lignes, const std::vector<Json>&) {
        return series::par_jour_de_semaine(lignes, QStringLiteral("date")).size();
    });
}

void BM_RecouvrementDUneAnnee(benchmark::State& state) {
    // The id equals the `annee_scolaire` of the generated enrolments. The object is built outside
    // the loop, and the lambda can capture it by reference because mesurer calls it before
    // returning.
    const Json annee_scolaire{{"id", "an-2025"}, {"date_debut", "2025-09-01"}, {"date_fin", "2026-06-30"}};
    // The order matters: the first resource arrives as `inscriptions`, the second as
    // `encaissements`.
    mesurer(
        state, QStringLiteral("inscriptions"),
        [&](const std::vector<Json>& inscriptions, const std::vector<Json>& encaissements) {
            return series::recouvrement_par_mois(inscriptions, encaissements, annee_scolaire, AUJOURDHUI).size();
        },
        QStringLiteral("encaissements"));
}

void BM_TresorerieCumulee(benchmark::State& state) {
    mesurer(state, QStringLiteral("ecritures"), [](const std::vector<Json>& lignes, const std::vector<Json>&) {
        return series::tresorerie_cumulee(lignes, 12, AUJOURDHUI).libelles.size();
    });
}

// The baseline of the catalogue charts: one pass that reads each payment's date, status and
// amount and sums the amounts per month of the window.
double passe_par_mois(const std::vector<Json>& paiements) {
    const auto fenetre = series::_mois_glissants(12, AUJOURDHUI);
    // Months are numbered year * 12 + month - 1, so subtraction works across a new year. With a
    // window starting in July 2025 (24306), June 2026 (24317) has rank 11 and May 2025 (24304) has
    // rank -2.
    const int premier = fenetre.front().first * 12 + fenetre.front().second - 1;
    std::array<double, 12> sommes{};
    for (const Json& p : paiements) {
        const auto jour = series::_date_de(valeurs::champ(p, "date_paiement"));
        const Json& statut = valeurs::champ(p, "statut");
        // Read before the skip test, so that cancelled and undated rows also cost three field
        // reads.
        const double montant = series::_nombre(valeurs::champ(p, "montant"));
        // get_ref needs a value that really is a string, so is_string must be tested first. A
        // missing or non-text status does not exclude the payment.
        if (!jour || (statut.is_string() && statut.get_ref<const std::string&>() == "annulee")) continue;
        const int rang = jour->year() * 12 + jour->month() - 1 - premier;
        // The bounds test drops payments outside the window and keeps the index inside the array.
        if (rang >= 0 && rang < 12) sommes[static_cast<std::size_t>(rang)] += montant;
    }
    double total = 0;
    for (double s : sommes) total += s;
    return total;
}

// A catalogue series of the payments list against the pass above, both over the same rows
// read once from the mirror; 10,000 enrolments and the school years through `autres`.
template <class F> void contre_une_passe(benchmark::State& state, F&& serie) {
    Annee& a = annee();
    // Read once before the loop, so neither the pass nor the series includes the cost of the
    // mirror.
    const std::vector<Json> paiements = a.m->lister(QStringLiteral("encaissements"));
    std::map<QString, std::vector<Json>> autres{
        {QStringLiteral("annees-scolaires"),
         {Json{{"id", "an-2025"}, {"est_active", true}, {"date_debut", "2025-09-01"}, {"date_fin", "2026-06-30"}}}}};
    std::vector<Json> inscriptions = a.m->lister(QStringLiteral("inscriptions"));
    // Halves the enrolments but not the payments: 50,000 payments then refer to an enrolment that
    // is not in the list. If fewer than 10,000 were listed, resize would add null rows.
    inscriptions.resize(10000);
    autres.emplace(QStringLiteral("inscriptions"), std::move(inscriptions));
    // The written return type makes this give a reference to the stored rows; a deduced one would
    // copy the vector. An unknown name inserts and returns an empty list.
    const series::Autres lecteur = [&autres](const QString& nom) -> const std::vector<Json>& { return autres[nom]; };
    double total = 0, total_base = 0, resultat = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // DoNotOptimize keeps the compiler from dropping a pass whose sum is not used.
        benchmark::DoNotOptimize(passe_par_mois(paiements));
        const auto t1 = std::chrono::steady_clock::now();
        // `d` outlives t2, so its destruction is not timed, unlike the results in mesurer.
        const series::Donnees d = serie(paiements, lecteur, true, AUJOURDHUI);
        const auto t2 = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(t2 - t1).count();
        total += ms;
        total_base += std::chrono::duration<double, std::milli>(t1 - t0).count();
        resultat = static_cast<double>(d.libelles.size());
        state.SetIterationTime(ms / 1000.0);
    }
    // The target is three times the mean pass of this run: 200 ms over 10 iterations gives 60 ms.
    // It is known only after the loop.
    const double objectif_ms = 3 * total_base / static_cast<double>(state.iterations());
    banc::rapporter(state, total, total_base, "ms_passe_par_mois", objectif_ms, resultat);
    state.counters["ratio_objectif"] = 3;
}

void BM_EncaissementsParMoisEtMode(benchmark::State& state) {
    contre_une_passe(state, series::encaissements_par_mois_et_mode);
}
void BM_EncaissementsParClasse(benchmark::State& state) { contre_une_passe(state, series::encaissements_par_classe); }
void BM_RecouvrementDeLAnnee(benchmark::State& state) { contre_une_passe(state, series::recouvrement_de_l_annee); }

}  // namespace

// Manual time leaves the baseline work out of the reported figure. The iteration count is fixed,
// so the library does not choose one from the run time.
BENCHMARK(BM_EncaissementsParMoisEtMode)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncaissementsParClasse)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecouvrementDeLAnnee)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecouvrementDUneAnnee)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TresorerieCumulee)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParMoisMontants)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParMoisEmpileParMode)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParJourEmpileParType)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParJourDeSemaine)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
