// Reading a mirror of 100,000 pupils: the capped list of one school and year in the catalogue's
// order ("nom"), its count, and a sum grouped by class. Target: under 20 ms each.
// Two mirrors: a network of 10 schools over 5 years (2,000 pupils per school and year), and a
// denser one of 8 schools over 2 years (6,250 per school and year, more than the cap).
// Baseline of the same run: a bare prepared SELECT of as many stored texts, in storage order,
// without filter, order or decoding.
#include "commun/mesure.h"
#include "stockage/attente.h"
#include "stockage/base.h"
#include "stockage/miroir.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <cstring>
#include <memory>

namespace {

// The constructor of Ecole100k writes full pages of 500 only, so this number must stay a multiple
// of 500: here 200 pages, with no pupil left over.
constexpr int ELEVES = 100000;
constexpr int CLASSES_PAR_ANNEE = 20;

// Fills 16 bytes from two 64-bit draws, then fixes the bits that mark a random (version 4) UUID.
// The high half of byte 6 becomes 4 and the two top bits of byte 8 become 10: 0xAB turns into
// 0x4B, and 0xFF into 0xBF.
QString uuid(QRandomGenerator& hasard) {
    const quint64 a = hasard.generate64();
    const quint64 b = hasard.generate64();
    QByteArray octets(16, '\0');
    std::memcpy(octets.data(), &a, 8);
    std::memcpy(octets.data() + 8, &b, 8);
    octets[6] = static_cast<char>((octets[6] & 0x0F) | 0x40);
    octets[8] = static_cast<char>((octets[8] & 0x3F) | 0x80);
    return QUuid::fromRfc4122(octets).toString(QUuid::WithoutBraces);
}

// annees and classes run in parallel: classes[a] holds the class ids of annees[a]. The constructor
// of Ecole100k appends to both in the same turn of its loop, and eleve() indexes both with the
// same number.
struct Ecole {
    std::string id;
    std::vector<std::string> annees;
    std::vector<std::vector<std::string>> classes;  // per year
};

// Each value comes from the shared generator, so adding, removing or moving a draw changes the
// rows that follow. The class, school and year are taken from ecole, which keeps them consistent
// with one another.
Json eleve(QRandomGenerator& hasard, const Ecole& ecole, int annee, int numero) {
    static const char* noms[] = {"Traoré", "Diallo", "Coulibaly", "Keïta", "Konaté",  "Cissé", "Sangaré", "Touré",
                                 "Diarra", "Maïga",  "Sidibé",    "Koné",  "Dembélé", "Sow",   "Camara",  "Ba"};
    static const char* prenoms[] = {"Aïssata",  "Moussa", "Fatoumata", "Oumar",   "Mariam", "Boubacar",
                                    "Kadiatou", "Seydou", "Awa",       "Ibrahim", "Hawa",   "Mamadou"};
    const std::string nom = noms[hasard.bounded(16)];
    const std::string prenom = prenoms[hasard.bounded(12)];
    // The draw runs from 0 to 19, so each year needs its full CLASSES_PAR_ANNEE ids before the
    // first pupil is made.
    const std::string& classe = ecole.classes[static_cast<size_t>(annee)][hasard.bounded(CLASSES_PAR_ANNEE)];
    const std::string& an = ecole.annees[static_cast<size_t>(annee)];
    const bool fille = hasard.bounded(2) == 0;
    return Json{{"id", json::utf8(uuid(hasard))},
                {"ecole", ecole.id},
                {"annee_scolaire", an},
                {"matricule", "EL-" + std::to_string(100000 + numero)},
                {"nom", nom},
                {"prenom", prenom},
                {"nom_complet", prenom + " " + nom},
                {"sexe", fille ? "F" : "M"},
                {"sexe_libelle", fille ? "Féminin" : "Masculin"},
                {"date_naissance",
                 "2012-0" + std::to_string(1 + hasard.bounded(9)) + "-1" + std::to_string(hasard.bounded(10))},
                {"lieu_naissance", "Bamako"},
                {"nationalite", "Malienne"},
                {"classe", classe},
                {"classe_nom", "6e " + std::string(1, static_cast<char>('A' + hasard.bounded(6)))},
                {"photo", nullptr},
                {"adresse", "Hamdallaye ACI 2000, rue " + std::to_string(hasard.bounded(500)) + ", porte 12"},
                {"tuteur_nom", "Moussa " + nom},
                {"tuteur_lien", "pere"},
                {"tuteur_telephone", "+223 76 " + std::to_string(10 + hasard.bounded(89)) + " 34 56"},
                {"tuteur_quartier", "Hamdallaye"},
                {"etat", "actif"},
                {"etat_libelle", "Actif"},
                {"frais_scolarite", 125000 + 5000 * static_cast<int>(hasard.bounded(6))},
                {"par_annee", {{an, {{"classe", classe}, {"classe_nom", "6e A"}}}}},
                {"created_at", "2025-09-01T08:12:44.123456Z"},
                {"updated_at", "2025-10-03T14:55:02.654321Z"}};
}

// One mirror for every benchmark of the run.
struct Ecole100k {
    // Declared before m, so destroyed after it: the mirror is gone before its directory is
    // removed.
    QTemporaryDir dossier;
    QString compte = QStringLiteral("https://reseau-demo.example|comptable");
    std::vector<Ecole> ecoles;
    std::unique_ptr<miroir::Miroir> m;

    Ecole100k(int ECOLES, int ANNEES_PAR_ECOLE) {
        // The fixed seed gives the same pupils in each run, which keeps timings comparable between
        // runs.
        QRandomGenerator hasard(100000);
        for (int e = 0; e < ECOLES; ++e) {
            Ecole ecole;
            ecole.id = json::utf8(uuid(hasard));
            for (int a = 0; a < ANNEES_PAR_ECOLE; ++a) {
                ecole.annees.push_back(json::utf8(uuid(hasard)));
                ecole.classes.emplace_back();
                for (int c = 0; c < CLASSES_PAR_ANNEE; ++c) ecole.classes.back().push_back(json::utf8(uuid(hasard)));
            }
            ecoles.push_back(std::move(ecole));
        }
        m = std::make_unique<miroir::Miroir>(dossier.path(), compte);
        std::vector<Json> page;
        for (int i = 0; i < ELEVES; ++i) {
            // The school turns fastest and the year moves on after each full round of schools, so
            // the pairs fill evenly. With 10 schools and 5 years, pupil 27 goes to school 7 and
            // year 2, and 50 pupils in a row cover each pair once.
            page.push_back(eleve(hasard, ecoles[static_cast<size_t>(i % ECOLES)], (i / ECOLES) % ANNEES_PAR_ECOLE, i));
            if (page.size() == 500) {
                m->poser(QStringLiteral("eleves"), page, false, 1);
                page.clear();
            }
        }
    }

    QString ecole() const { return json::qstring(ecoles[0].id); }
    QStringList annee() const { return {json::qstring(ecoles[0].annees[0])}; }
};

// Each mirror is built on the first call that asks for it and kept until the program ends.
// mesurer() makes that call before its loop, so the building stays out of the times.
Ecole100k& ecole(bool dense) {
    if (dense) {
        static Ecole100k e(8, 2);
        return e;
    }
    static Ecole100k e(10, 5);
    return e;
}

// The baseline: as many stored texts as `n`, read by a bare prepared statement.
double base_ms(miroir::Miroir& m, long long n) {
    // The clock starts before the statement is prepared, so the baseline includes preparation as
    // well as reading.
    const auto t0 = std::chrono::steady_clock::now();
    base::Requete r = m.connexion().preparer("SELECT charge FROM r_eleves LIMIT ?");
    r.lier(1, n);
    // Adding up the sizes and handing the sum to DoNotOptimize keeps the compiler from dropping
    // the reads.
    size_t octets = 0;
    while (r.pas()) octets += r.texte(0).size();
    benchmark::DoNotOptimize(octets);
    return banc::depuis_ms(t0);
}

// The rows listed are kept by the screen: they are freed outside the measure.
std::vector<Json> gardees;

// Runs lecture on the chosen mirror and the baseline right after it in each iteration, so both
// meet similar machine conditions. lecture must return the number of rows, pupils or groups it
// found, which becomes the counter resultat.
template <class F> void mesurer(benchmark::State& state, long long lignes_de_base, F&& lecture) {
    Ecole100k& e = ecole(state.range(0) != 0);
    double total = 0;
    double total_base = 0;
    long long n = 0;
    for (auto _ : state) {
        // Emptied before the clock starts; otherwise the assignment in the listing would free the
        // previous rows inside the measured time.
        gardees.clear();
        const auto t0 = std::chrono::steady_clock::now();
        n = lecture(*e.m, e);
        const double ms = banc::depuis_ms(t0);
        total += ms;
        total_base += base_ms(*e.m, lignes_de_base);
        // The library expects seconds, hence the division. Only the read is reported, not the
        // baseline, which is why the benchmarks are registered with UseManualTime.
        state.SetIterationTime(ms / 1000.0);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ms"] = total / iterations;
    state.counters["ms_base"] = total_base / iterations;
    state.counters["ratio"] = total / total_base;  // time over the baseline's time
    state.counters["objectif_ms"] = 20;
    state.counters["resultat"] = static_cast<double>(n);
}

void BM_ListerUneEcoleEtUneAnnee(benchmark::State& state) {
    mesurer(state, miroir::MAX_LIGNES, [](miroir::Miroir& m, Ecole100k& e) {
        gardees =
            m.lister(QStringLiteral("eleves"), e.ecole(), Json(), QStringLiteral("nom"), miroir::MAX_LIGNES, e.annee());
        return static_cast<long long>(gardees.size());
    });
    // Frees the list of the last iteration, so that it does not stay in memory during the
    // benchmarks that follow.
    gardees.clear();
}

void BM_CompterUneEcoleEtUneAnnee(benchmark::State& state) {
    mesurer(state, miroir::MAX_LIGNES, [](miroir::Miroir& m, Ecole100k& e) {
        return m.compter(QStringLiteral("eleves"), e.ecole(), Json(), e.annee());
    });
}

// The counter resultat is the number of groups here, not a sum: at most 20, since the pupils of
// one school and year draw from 20 classes.
void BM_SommerParClasse(benchmark::State& state) {
    mesurer(state, miroir::MAX_LIGNES, [](miroir::Miroir& m, Ecole100k& e) {
        const auto sommes = m.sommer(QStringLiteral("eleves"), QStringLiteral("frais_scolarite"),
                                     QStringLiteral("classe"), e.ecole(), Json(), e.annee());
        return static_cast<long long>(sommes.size());
    });
}

}  // namespace

// Argument 0: 2,000 pupils per school and year; 1: 6,250.
BENCHMARK(BM_ListerUneEcoleEtUneAnnee)->Arg(0)->Arg(1)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompterUneEcoleEtUneAnnee)->Arg(0)->Arg(1)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SommerParClasse)->Arg(0)->Arg(1)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
