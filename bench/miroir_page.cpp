// Writing a pulled page of 500 pupil rows into the mirror (one immediate transaction), on new
// pages and on pages pulled again unchanged, against two baselines measured in the same run on the
// mirror's own connection (same base, same settings, same page cache):
// - the ceiling of the mirror's schema: plain prepared statements writing, for the same rows, the
//   values the mirror stores (the JSON text, the school, the key columns, the account's number,
//   the search text) into tables made from the mirror's own definitions (the resource table with
//   its unique key, its indexes and triggers, and its table of search texts). A new page is a
//   plain INSERT of each row and of its text; a page pulled again, a plain upsert of each;
// - a bare table of one text column, the JSON texts inserted alone (no key, no index).
// Counters: `ratio_plafond`, the mirror's rate over the ceiling's (target: at least 0.80), and
// `ratio_brut`, over the bare table's; `lignes_par_s` of the three.
#include "stockage/attente.h"
#include "stockage/base.h"
#include "stockage/miroir.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>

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
    static const char* noms[] = {"Traoré", "Diallo", "Coulibaly", "Keïta", "Konaté",  "Cissé", "Sangaré", "Touré",
                                 "Diarra", "Maïga",  "Sidibé",    "Koné",  "Dembélé", "Sow",   "Camara",  "Ba"};
    static const char* prenoms[] = {"Aïssata",  "Moussa", "Fatoumata", "Oumar",   "Mariam", "Boubacar",
                                    "Kadiatou", "Seydou", "Awa",       "Ibrahim", "Hawa",   "Mamadou"};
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
                {"date_naissance",
                 "2012-0" + std::to_string(1 + hasard.bounded(9)) + "-1" + std::to_string(hasard.bounded(10))},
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

// The mirror's table of pupils and, made from its definitions, the ceiling's tables.
struct Banc {
    QTemporaryDir dossier;
    std::vector<std::vector<Json>> pages;
    std::vector<std::vector<std::string>> textes;             // each row's JSON text, for the bare table
    std::vector<std::vector<miroir::LignePreparee>> valeurs;  // what the mirror stores, for the ceiling
    std::unique_ptr<miroir::Miroir> m;
    std::vector<std::string> colonnes_cles;  // the key columns of the table, in order
    std::string insertion, upsert, texte, texte_upsert, brute;

    Banc() {
        const QString compte = QStringLiteral("https://ecole-demo.example|direction");
        QRandomGenerator hasard(2025);
        const std::string ecole = json::utf8(uuid(hasard));
        const std::string annee = json::utf8(uuid(hasard));
        std::vector<std::string> classes;
        for (int i = 0; i < 24; ++i) classes.push_back(json::utf8(uuid(hasard)));
        pages.resize(PAGES);
        textes.resize(PAGES);
        for (int p = 0; p < PAGES; ++p) {
            for (int i = 0; i < LIGNES_PAR_PAGE; ++i) {
                pages[p].push_back(eleve(hasard, ecole, annee, classes[hasard.bounded(24)], p * LIGNES_PAR_PAGE + i));
                textes[p].push_back(pages[p].back().dump(-1, ' ', false));
            }
            valeurs.push_back(miroir::preparer(QStringLiteral("eleves"), Json(pages[p])));
        }
        m = std::make_unique<miroir::Miroir>(dossier.path(), compte);
        m->table(QStringLiteral("eleves"));
        base::Connexion& c = m->connexion();
        // The ceiling's tables: the mirror's definitions under another name.
        std::vector<std::string> definitions;
        {
            base::Requete q = c.preparer("SELECT sql FROM sqlite_master WHERE tbl_name IN ('r_eleves', "
                                         "'recherche_r_eleves') AND sql IS NOT NULL "
                                         "ORDER BY type = 'trigger', type = 'index'");
            while (q.pas()) definitions.emplace_back(q.texte(0));
        }
        for (std::string d : definitions) {
            for (size_t p; (p = d.find("r_eleves")) != std::string::npos;) d.replace(p, 8, "p_eleves");
            c.executer(d);
        }
        {
            base::Requete q = c.preparer(
                "SELECT name FROM pragma_table_info('r_eleves') WHERE name LIKE 'j\\_%' ESCAPE '\\' ORDER BY cid");
            while (q.pas()) colonnes_cles.emplace_back(q.texte(0));
        }
        std::string noms = "compte, id, ecole_id, updated_at, charge, local, generation, n_compte";
        std::string marques = "?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8";
        std::string affectations =
            "ecole_id = excluded.ecole_id, updated_at = excluded.updated_at, charge = excluded.charge, "
            "local = excluded.local, generation = coalesce(excluded.generation, generation)";
        for (size_t k = 0; k < colonnes_cles.size(); ++k) {
            noms += ", " + colonnes_cles[k];
            marques += ", ?" + std::to_string(9 + k);
            affectations += ", " + colonnes_cles[k] + " = excluded." + colonnes_cles[k];
        }
        insertion = "INSERT INTO p_eleves (" + noms + ") VALUES (" + marques + ")";
        upsert = insertion + " ON CONFLICT (n_compte, id) DO UPDATE SET " + affectations;
        texte = "INSERT INTO recherche_p_eleves (rid, texte) VALUES (last_insert_rowid(), ?)";
        texte_upsert = "INSERT OR REPLACE INTO recherche_p_eleves (rid, texte) VALUES ((SELECT rowid FROM p_eleves "
                       "WHERE n_compte = ? AND id = ?), ?)";
        c.executer("CREATE TABLE brute (charge TEXT)");
        brute = "INSERT INTO brute (charge) VALUES (?)";
    }

    // The ceiling: the page's stored values by plain prepared statements.
    void plafond(size_t page, bool de_nouveau) {
        base::Connexion& c = m->connexion();
        const std::string compte = m->compte().toStdString();
        c.transaction([&] {
            base::Requete ligne = c.preparer(de_nouveau ? upsert : insertion);
            base::Requete t = c.preparer(de_nouveau ? texte_upsert : texte);
            for (const miroir::LignePreparee& l : valeurs[page]) {
                ligne.lier_statique(1, compte).lier_statique(2, l.id);
                if (l.ecole) {
                    ligne.lier_statique(3, *l.ecole);
                } else {
                    ligne.lier(3, nullptr);
                }
                ligne.lier_statique(4, l.mise_a_jour).lier_statique(5, l.charge).lier(6, 0LL).lier(7, nullptr);
                ligne.lier(8, m->numero_du_compte());
                for (size_t k = 0; k < l.cles.size(); ++k) ligne.lier(static_cast<int>(9 + k), l.cles[k]);
                ligne.executer();
                ligne.reinitialiser();
                if (de_nouveau) {
                    t.lier(1, m->numero_du_compte()).lier_statique(2, l.id).lier_statique(3, *l.texte);
                } else {
                    t.lier_statique(1, *l.texte);
                }
                t.executer();
                t.reinitialiser();
            }
        });
    }

    void bare(size_t page) {
        base::Connexion& c = m->connexion();
        c.transaction([&] {
            base::Requete q = c.preparer(brute);
            for (const std::string& texte : textes[page]) {
                q.lier_statique(1, texte);
                q.executer();
                q.reinitialiser();
            }
        });
    }

    void miroir(size_t page) {
        const int ecrites = m->transaction([&] { return m->poser(QStringLiteral("eleves"), pages[page]); });
        benchmark::DoNotOptimize(ecrites);
    }
};

double secondes(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// New pages (0) or pages pulled again unchanged (1). The three writers take turns in a rotating
// order, and the log is folded back into the base before each of them, outside the measure: a
// checkpoint (tens of milliseconds for the log of a few pages) would otherwise fall on whichever
// writer's commit found the log full, the others' writes included.
void BM_PageDansLeMiroir(benchmark::State& state) {
    const bool de_nouveau = state.range(0) != 0;
    Banc banc;
    if (de_nouveau) {
        for (size_t p = 0; p < PAGES; ++p) {
            banc.miroir(p);
            banc.plafond(p, false);
            banc.bare(p);
        }
    }
    double t_miroir = 0;
    double t_plafond = 0;
    double t_brut = 0;
    size_t page = 0;
    for (auto _ : state) {
        const size_t p = page % PAGES;
        double ici = 0;
        for (int tour = 0; tour < 3; ++tour) {
            banc.m->connexion().executer("PRAGMA wal_checkpoint(RESTART)");
            switch ((page + static_cast<size_t>(tour)) % 3) {
            case 0:
                ici = secondes([&] { banc.miroir(p); });
                t_miroir += ici;
                break;
            case 1: t_plafond += secondes([&] { banc.plafond(p, de_nouveau); }); break;
            default: t_brut += secondes([&] { banc.bare(p); }); break;
            }
        }
        ++page;
        state.SetIterationTime(ici);
    }
    const double lignes = static_cast<double>(page) * LIGNES_PAR_PAGE;
    state.counters["lignes_par_s"] = lignes / t_miroir;
    state.counters["lignes_par_s_plafond"] = lignes / t_plafond;
    state.counters["lignes_par_s_brut"] = lignes / t_brut;
    state.counters["ratio_plafond"] = t_plafond / t_miroir;
    state.counters["ratio_brut"] = t_brut / t_miroir;
    state.counters["objectif"] = 0.80;
}

}  // namespace

// Argument 0: new pages; 1: the same pages pulled again.
BENCHMARK(BM_PageDansLeMiroir)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(PAGES)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
