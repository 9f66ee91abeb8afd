// Writing a pulled page of 500 pupil rows into the mirror (one immediate transaction), against
// raw prepared INSERTs of the same JSON texts into a bare table of the same base, in the same run.
// Counter `ratio`: the mirror's rate over the raw rate (target: at least 0.60).
#include "attente.h"
#include "base.h"
#include "miroir.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <cstring>

namespace {

constexpr int LIGNES_PAR_PAGE = 500;
constexpr int PAGES = 40;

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

// A pupil as the demo school's instance serves it.
Json eleve(QRandomGenerator& hasard, const std::string& ecole, const std::string& annee, const std::string& classe,
           int numero) {
    static const char* noms[] = {"Traoré", "Diallo", "Coulibaly", "Keïta", "Konaté", "Cissé", "Sangaré", "Touré",
                                 "Diarra", "Maïga", "Sidibé", "Koné", "Dembélé", "Sow", "Camara", "Ba"};
    static const char* prenoms[] = {"Aïssata", "Moussa", "Fatoumata", "Oumar", "Mariam", "Boubacar", "Kadiatou",
                                    "Seydou", "Awa", "Ibrahim", "Hawa", "Mamadou"};
    const std::string nom = noms[hasard.bounded(16)];
    const std::string prenom = prenoms[hasard.bounded(12)];
    const bool fille = hasard.bounded(2) == 0;
    return Json{{"id", json::utf8(uuid(hasard))},
                {"ecole", ecole},
                {"annee_scolaire", annee},
                {"matricule", "EL-2025-" + std::to_string(100000 + numero)},
                {"nom", nom},
                {"prenom", prenom},
                {"nom_complet", prenom + " " + nom},
                {"sexe", fille ? "F" : "M"},
                {"sexe_libelle", fille ? "Féminin" : "Masculin"},
                {"date_naissance", "2012-0" + std::to_string(1 + hasard.bounded(9)) + "-1" + std::to_string(hasard.bounded(10))},
                {"lieu_naissance", "Bamako"},
                {"nationalite", "Malienne"},
                {"classe", classe},
                {"classe_nom", "6e A"},
                {"photo", nullptr},
                {"adresse", "Hamdallaye ACI 2000, rue " + std::to_string(hasard.bounded(500)) + ", porte 12"},
                {"tuteur_nom", "Moussa " + nom},
                {"tuteur_lien", "pere"},
                {"tuteur_telephone", "+223 76 " + std::to_string(10 + hasard.bounded(89)) + " 34 56"},
                {"tuteur_quartier", "Hamdallaye"},
                {"etat", "actif"},
                {"etat_libelle", "Actif"},
                {"frais_scolarite", 125000 + 5000 * static_cast<int>(hasard.bounded(6))},
                {"par_annee", {{annee, {{"classe", classe}, {"classe_nom", "6e A"}}}}},
                {"created_at", "2025-09-01T08:12:44.123456Z"},
                {"updated_at", "2025-10-03T14:55:02.654321Z"}};
}

void BM_PageDansLeMiroir(benchmark::State& state) {
    QTemporaryDir dossier;
    const QString compte = QStringLiteral("https://ecole-demo.example|direction");
    QRandomGenerator hasard(2025);
    const std::string ecole = json::utf8(uuid(hasard));
    const std::string annee = json::utf8(uuid(hasard));
    std::vector<std::string> classes;
    for (int i = 0; i < 24; ++i) classes.push_back(json::utf8(uuid(hasard)));

    std::vector<std::vector<Json>> pages(PAGES);
    std::vector<std::vector<std::string>> textes(PAGES);
    for (int p = 0; p < PAGES; ++p) {
        for (int i = 0; i < LIGNES_PAR_PAGE; ++i) {
            pages[p].push_back(eleve(hasard, ecole, annee, classes[hasard.bounded(24)], p * LIGNES_PAR_PAGE + i));
            textes[p].push_back(pages[p].back().dump(-1, ' ', false));
        }
    }

    miroir::Miroir m(dossier.path(), compte);
    m.table(QStringLiteral("eleves"));
    // The baseline writes through the mirror's own connection, in the same base: same settings,
    // same page cache, no other writer between the two.
    base::Connexion& brute = m.connexion();
    brute.executer("CREATE TABLE brute (charge TEXT)");

    double t_miroir = 0;
    double t_brut = 0;
    size_t page = 0;
    for (auto _ : state) {
        const auto& lignes = pages[page % PAGES];
        const auto& charges = textes[page % PAGES];
        ++page;

        const auto t0 = std::chrono::steady_clock::now();
        brute.transaction([&] {
            base::Requete insertion = brute.preparer("INSERT INTO brute (charge) VALUES (?)");
            for (const std::string& texte : charges) {
                insertion.lier_statique(1, texte);
                insertion.executer();
                insertion.reinitialiser();
            }
        });
        const auto t1 = std::chrono::steady_clock::now();
        const int ecrites = m.transaction([&] { return m.poser(QStringLiteral("eleves"), lignes); });
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ecrites);

        t_brut += std::chrono::duration<double>(t1 - t0).count();
        t_miroir += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    const double lignes = static_cast<double>(page) * LIGNES_PAR_PAGE;
    state.counters["lignes_par_s"] = lignes / t_miroir;
    state.counters["lignes_par_s_brut"] = lignes / t_brut;
    state.counters["ratio"] = t_brut / t_miroir;
    state.counters["objectif"] = 0.60;
}

}  // namespace

BENCHMARK(BM_PageDansLeMiroir)->UseManualTime()->Iterations(PAGES)->Repetitions(3)->Unit(benchmark::kMillisecond);
