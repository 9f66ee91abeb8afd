// The pupils screen on a mirror of 100,000 pupils (8 schools over 2 years: 6,250 pupils in the
// school and year viewed, 5,000 shown). Targets: opening the screen under 500 ms; the load's
// first search, which reads every row of the school and year once, under 1 s; one search
// keystroke (two words, a few hundred matches) under 100 ms to the redrawn table, the overview's
// two charts (pupils per level and sex, per class) drawn each time. Baselines of
// the same run: the mirror's own read of the rows each measure needs (the 5,000 shown, or the
// 6,250 of the school and year), decoded, without the screen.
#include "api/annees.h"
#include "api/client.h"
#include "catalogue/ressources.h"
#include "commun/ecran.h"
#include "commun/mesure.h"
#include "soutien/acces/ressource.h"
#include "stockage/miroir.h"
#include "ui/kit/theme.h"
#include "ui/ressource/ressource.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLocale>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <cstring>
#include <memory>

namespace {

// Spread over 8 schools and 2 years, that is 16 groups of 6,250 pupils, with 20 classes in each
// group, so about 312 pupils per class.
constexpr int ELEVES = 100000;
constexpr int ECOLES = 8;
constexpr int ANNEES = 2;
constexpr int CLASSES = 20;

// Builds a version 4 identifier from the seeded generator instead of asking Qt for a random one,
// so the same ids come back at each run.
std::string uuid(QRandomGenerator& hasard) {
    const quint64 a = hasard.generate64();
    const quint64 b = hasard.generate64();
    QByteArray octets(16, '\0');
    std::memcpy(octets.data(), &a, 8);
    std::memcpy(octets.data() + 8, &b, 8);
    // The high half of byte 6 carries the version: 0xA7 becomes 0x47.
    octets[6] = static_cast<char>((octets[6] & 0x0F) | 0x40);
    // The top two bits of byte 8 carry the variant and must be 10: 0xFF becomes 0xBF.
    octets[8] = static_cast<char>((octets[8] & 0x3F) | 0x80);
    return QUuid::fromRfc4122(octets).toString(QUuid::WithoutBraces).toStdString();
}

// Holds the data and the client that the three benchmarks share. Members are destroyed in reverse
// order, so the mirror goes before the temporary folder that contains its files; keep dossier
// declared first.
struct Poste {
    QTemporaryDir dossier;
    std::unique_ptr<miroir::Miroir> m;
    std::unique_ptr<api::client::ClientApi> client;
    std::string ecole, annee;
    std::vector<std::string> classes;  // of the school and year viewed

    Poste() {
        // The fixed seed makes names, sexes and classes repeat from run to run. Each draw moves
        // the generator on, so adding or reordering one changes the data that follow it.
        QRandomGenerator hasard(41);
        static const char* noms[] = {"Traoré", "Diallo", "Coulibaly", "Keïta", "Konaté",  "Cissé", "Sangaré", "Touré",
                                     "Diarra", "Maïga",  "Sidibé",    "Koné",  "Dembélé", "Sow",   "Camara",  "Ba"};
        static const char* prenoms[] = {"Aïssata",  "Moussa", "Fatoumata", "Oumar",   "Mariam", "Boubacar",
                                        "Kadiatou", "Seydou", "Awa",       "Ibrahim", "Hawa",   "Mamadou"};
        // annees_ and classes_ run in parallel, one entry per school and year, at index g = school
        // * ANNEES + year. Each school has year ids of its own, so g / ANNEES gives the school
        // back: g = 5 is the second year of school 2.
        std::vector<std::string> ecoles, annees_;
        std::vector<std::vector<std::string>> classes_;
        for (int e = 0; e < ECOLES; ++e) {
            ecoles.push_back(uuid(hasard));
            for (int a = 0; a < ANNEES; ++a) {
                annees_.push_back(uuid(hasard));
                classes_.emplace_back();
                for (int c = 0; c < CLASSES; ++c) classes_.back().push_back(uuid(hasard));
            }
        }
        m = std::make_unique<miroir::Miroir>(dossier.path(), QStringLiteral("https://demo.example|direction"));
        // Six classes per level, lettered A to F: c = 7 gives "7e B" and c = 19 gives "9e B", the
        // last level having two classes.
        std::vector<Json> classes_lignes;
        for (size_t g = 0; g < classes_.size(); ++g)
            for (int c = 0; c < CLASSES; ++c)
                classes_lignes.push_back(
                    Json{{"id", classes_[g][static_cast<size_t>(c)]},
                         {"nom", std::to_string(6 + c / 6) + "e " + std::string(1, char('A' + c % 6))},
                         {"niveau", "niv-" + std::to_string(c / 6)},
                         {"niveau_nom", std::to_string(6 + c / 6) + "e"},
                         {"ecole", ecoles[g / ANNEES]},
                         {"annee_scolaire", annees_[g]}});
        m->poser(QStringLiteral("classes"), classes_lignes, false, 1);
        // The levels the pupils' chart orders its bars by.
        std::vector<Json> niveaux;
        // Four levels cover the 20 classes, since c / 6 goes from 0 to 3; more than 24 classes
        // would need a fifth level here.
        for (int n = 0; n < 4; ++n)
            for (const std::string& e : ecoles)
                niveaux.push_back(Json{{"id", e + "-niv-" + std::to_string(n)},
                                       {"nom", std::to_string(6 + n) + "e"},
                                       {"ordre", n + 1},
                                       {"ecole", e}});
        m->poser(QStringLiteral("niveaux"), niveaux, false, 1);
        std::vector<Json> page;
        // Birth dates stay valid whatever is drawn, with months from 01 to 09 and days from 10 to
        // 19.
        for (int i = 0; i < ELEVES; ++i) {
            // The school changes with each pupil and the year every 8 pupils, so 16 pupils in a
            // row fill each group once. For i = 13, the school is 5 and the year 1, hence g = 11.
            const size_t e = static_cast<size_t>(i % ECOLES);
            const size_t g = e * ANNEES + static_cast<size_t>((i / ECOLES) % ANNEES);
            // The bounds 16 and 12 are the lengths of the two name tables; change them with the
            // tables, as a larger bound would read past the end.
            const std::string nom = noms[hasard.bounded(16)];
            const std::string prenom = prenoms[hasard.bounded(12)];
            const bool fille = hasard.bounded(2) == 0;
            // The class label is left to the screen, which reads it from the classes.
            page.push_back(Json{{"id", uuid(hasard)},
                                {"ecole", ecoles[e]},
                                {"annee_scolaire", annees_[g]},
                                {"matricule", "EL-" + std::to_string(100000 + i)},
                                {"nom", nom},
                                {"prenom", prenom},
                                {"nom_complet", prenom + " " + nom},
                                {"sexe", fille ? "F" : "M"},
                                {"sexe_libelle", fille ? "Féminin" : "Masculin"},
                                {"date_naissance", "2012-0" + std::to_string(1 + hasard.bounded(9)) + "-1" +
                                                       std::to_string(hasard.bounded(10))},
                                {"classe", classes_[g][hasard.bounded(CLASSES)]},
                                {"photo", nullptr},
                                {"tuteur_nom", "Moussa " + nom},
                                {"etat", "actif"},
                                {"etat_libelle", "Actif"}});
            // Rows go to the mirror by pages of 500, and nothing is written after the loop for a
            // page left incomplete. ELEVES must therefore stay a multiple of 500; 100,000 makes
            // 200 full pages.
            if (page.size() == 500) {
                m->poser(QStringLiteral("eleves"), page, false, 1);
                page.clear();
            }
        }
        // The first group, g = 0, is the one viewed. The client below gets the same school and
        // year as lecture_du_miroir_ms, so that the screen and its baseline concern the same
        // pupils.
        ecole = ecoles[0];
        annee = annees_[0];
        client = std::make_unique<api::client::ClientApi>(QStringLiteral("http://127.0.0.1:9/api/v1"));
        client->ecole = QString::fromStdString(ecole);
        annees::AnneeRegardee vue;
        vue.libelle = QStringLiteral("2025-2026");
        vue.ids = {QString::fromStdString(annee)};
        vue.active = true;
        client->annee = vue;
    }

    // Returns a screen that is shown but not yet loaded; the caller calls charger(), inside or
    // outside its timed span. The screen receives plain pointers to the mirror and the client,
    // which stay owned by this object and must outlive it.
    std::unique_ptr<ressource::EcranRessource> ecran() {
        auto e = std::make_unique<ressource::EcranRessource>(*ressources::trouver(QStringLiteral("eleves")),
                                                             client.get(), nullptr);
        e->miroir = m.get();
        e->resize(1280, 800);
        e->show();
        return e;
    }

    // The mirror's own read of what the screen shows (`limite` rows at most), decoded.
    double lecture_du_miroir_ms(std::optional<long long> limite) {
        const auto t0 = std::chrono::steady_clock::now();
        // No limit reads the 6,250 rows of the school and year, while MAX_LIGNES stops at what the
        // screen shows.
        const std::vector<Json> lignes = m->lister(QStringLiteral("eleves"), QString::fromStdString(ecole), Json(),
                                                   QStringLiteral("nom"), limite, {QString::fromStdString(annee)});
        // Using the size keeps the compiler from treating the result of the read as unused.
        benchmark::DoNotOptimize(lignes.size());
        return banc::depuis_ms(t0);
    }
};

// Built at the first call and then kept, so the three benchmarks share one filled mirror. Each of
// them calls this before its loop, which keeps the 100,000 insertions out of the times.
Poste& poste() {
    static Poste p;
    return p;
}

// The chart cards the overview holds.
double graphiques(const ressource::EcranRessource& e) {
    // Only read: the accessor takes the screen as it is built.
    QHBoxLayout* rangee = essai::acces(const_cast<ressource::EcranRessource&>(e))._rangee_graphiques();
    // Without a chart row the count is zero, which then shows in the counters.
    return rangee ? rangee->count() : 0;
}

// Turns the sums over the iterations into means per iteration, whereas resultat and cartes are the
// values of the last one.
void compter(benchmark::State& state, double total, double total_base, double objectif, double resultat,
             double cartes) {
    const double n = static_cast<double>(state.iterations());
    state.counters["graphiques"] = cartes;
    state.counters["ms"] = total / n;
    state.counters["ms_base"] = total_base / n;
    // The ratio of the sums equals that of the means, as n cancels out: 300 ms over 100 ms gives 3
    // for any number of iterations.
    state.counters["ratio"] = total / total_base;
    state.counters["objectif_ms"] = objectif;
    state.counters["resultat"] = resultat;
}

void BM_OuvrirLesEleves(benchmark::State& state) {
    Poste& p = poste();
    double total = 0, total_base = 0, n = 0, cartes = 0;
    for (auto _ : state) {
        // A new screen for each iteration, made and shown before the clock starts, so the time
        // covers the load and the events it leaves pending.
        auto e = p.ecran();
        const auto t0 = std::chrono::steady_clock::now();
        e->charger();
        // Runs the events still queued, such as repaints, before the clock is read; otherwise
        // their cost would be missed.
        QCoreApplication::processEvents();
        const double ms = banc::depuis_ms(t0);
        n = static_cast<double>(e->tableau->rowCount());
        cartes = graphiques(*e);
        total += ms;
        total_base += p.lecture_du_miroir_ms(miroir::MAX_LIGNES);
        // The library expects seconds: 250 ms is passed as 0.25.
        state.SetIterationTime(ms / 1000.0);
    }
    compter(state, total, total_base, 500, n, cartes);
}

void BM_PremiereRecherche(benchmark::State& state) {
    Poste& p = poste();
    double total = 0, total_base = 0, n = 0, cartes = 0;
    for (auto _ : state) {
        // The screen must be new each time, since a second search on the same one would no longer
        // be the first after a load.
        auto e = p.ecran();
        e->charger();
        const auto t0 = std::chrono::steady_clock::now();
        // Calls the filter directly through the test access, so the time holds no typing in a
        // field.
        essai::acces(e.get())._filtrer(QStringLiteral("ko fém"));
        QCoreApplication::processEvents();
        const double ms = banc::depuis_ms(t0);
        n = static_cast<double>(e->lignes.size());
        cartes = graphiques(*e);
        total += ms;
        // Read without a limit, because this search goes through all the rows of the school and
        // year.
        total_base += p.lecture_du_miroir_ms(std::nullopt);
        state.SetIterationTime(ms / 1000.0);
    }
    compter(state, total, total_base, 1000, n, cartes);
}

void BM_FrappeDeRecherche(benchmark::State& state) {
    Poste& p = poste();
    // One screen serves the whole run, unlike in the two other benchmarks. The load and a first
    // search on "ko" are done before the loop, so that the one-time reading of the rows does not
    // weigh on the first keystroke measured.
    auto e = p.ecran();
    e->charger();
    essai::acces(e.get())._filtrer(QStringLiteral("ko"));
    double total = 0, total_base = 0, n = 0, cartes = 0;
    bool bascule = false;
    for (auto _ : state) {
        // Each keystroke changes the words: « ko fém » then « ko féminin », and back.
        bascule = !bascule;
        const auto t0 = std::chrono::steady_clock::now();
        essai::acces(e.get())._filtrer(bascule ? QStringLiteral("ko fém") : QStringLiteral("ko fémi"));
        QCoreApplication::processEvents();
        const double ms = banc::depuis_ms(t0);
        // Counts the rows kept by the search, read once the clock has stopped.
        n = static_cast<double>(e->lignes.size());
        cartes = graphiques(*e);
        total += ms;
        total_base += p.lecture_du_miroir_ms(miroir::MAX_LIGNES);
        state.SetIterationTime(ms / 1000.0);
    }
    compter(state, total, total_base, 100, n, cartes);
}

}  // namespace

// Manual time makes the library report the spans given to SetIterationTime; its own clock would
// add the making of the screens and the baseline reads.
BENCHMARK(BM_OuvrirLesEleves)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PremiereRecherche)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
// Twenty iterations time each of the two alternating searches ten times.
BENCHMARK(BM_FrappeDeRecherche)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return banc::principal_ecran(argc, argv, [] {
        // Puts the screen's configuration folder under the system's temporary directory, so the
        // run does not work in the user's own.
        ressource::poser_le_dossier_de_configuration(QDir::tempPath() + QStringLiteral("/banc-ressource"));
    });
}
