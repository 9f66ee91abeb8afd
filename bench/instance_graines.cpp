// The demo instance at the size of a big school (`--eleves 20000`), measured from outside as the
// workstation sees it:
// - seeding: from the start of the process to its announcement, the whole school written; the
//   baseline of the same run is the same seeding of 2,000 pupils (a linear seed takes ten times
//   as long for ten times the pupils: `par_eleve_ratio` near 1). Target: under 20 s (release).
// - answers: /direction/, /impayes/ and /emploi-du-temps/ as the workstation asks them (libcurl
//   accepting every coding it decodes), the median of a few; the baseline is a plain SELECT of the
//   rows those views read, from the same base, in the same run (and, for the timetable, the same
//   answer asked without compression).
// - the pupil's record (/eleves/<id>/) and « Rentabilité » (/rentabilite/), beside the same plain
//   SELECT of the rows they used to read whole (targets 0.5 s and 1 s);
// - a creation: a pupil with his guardian posted as an import does, the mean of 50 in the school
//   of 20,000 beside the same in the school of 2,000 (target: within 1.5 times);
// - memory: the instance's peak and current resident memory once it has seeded and served those
//   views; the baseline is the same of the instance of 2,000 pupils. Target: under 400 MB.
#include "commun/mesure.h"

#include "socle/json.h"
#include "stockage/config.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sqlite3.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int GRANDE = 20000;
constexpr int PETITE = 2000;

struct Lancee {
    QTemporaryDir dossier;
    QProcess processus;
    int port = 0;
    double graine_ms = 0;
    QString base() const { return dossier.filePath(QStringLiteral("instance.sqlite3")); }
    ~Lancee() {
        processus.terminate();
        if (!processus.waitForFinished(10000)) processus.kill();
    }
};

std::unique_ptr<Lancee> lancer(int eleves) {
    auto l = std::make_unique<Lancee>();
    l->processus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto debut = std::chrono::steady_clock::now();
    l->processus.start(QStringLiteral(MIREVO_INSTANCE_BIN),
                       {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--base"), l->base(),
                        QStringLiteral("--eleves"), QString::number(eleves)});
    QByteArray sortie;
    while (l->port == 0 && l->processus.state() != QProcess::NotRunning) {
        l->processus.waitForReadyRead(20);
        sortie += l->processus.readAllStandardOutput();
        const int i = sortie.indexOf("http://127.0.0.1:");
        if (i >= 0 && sortie.indexOf('\n', i) > i)
            l->port = sortie.mid(i + 17, sortie.indexOf('\n', i) - i - 17).trimmed().toInt();
    }
    l->graine_ms = banc::depuis_ms(debut);
    return l;
}

// The instance of each size, started once for the whole run.
Lancee& instance(int eleves) {
    static std::unique_ptr<Lancee> grande, petite;
    auto& l = eleves == GRANDE ? grande : petite;
    if (!l) l = lancer(eleves);
    return *l;
}

std::size_t ajouter(char* donnees, std::size_t taille, std::size_t n, void* cible) {
    static_cast<std::string*>(cible)->append(donnees, taille * n);
    return taille * n;
}

// One request; `accepte` null: no Accept-Encoding at all, "": every coding libcurl decodes (as
// the workstation). The body decoded, empty on failure.
std::string demander(int port, const std::string& chemin, const std::string& jeton, const char* accepte,
                     const std::string& corps = {}) {
    CURL* c = curl_easy_init();
    std::string recu;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/api/v1" + chemin;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    if (accepte) curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, accepte);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &ajouter);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &recu);
    curl_slist* entetes = curl_slist_append(nullptr, "Content-Type: application/json");
    if (!jeton.empty()) entetes = curl_slist_append(entetes, ("Authorization: Bearer " + jeton).c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, entetes);
    if (!corps.empty()) curl_easy_setopt(c, CURLOPT_POSTFIELDS, corps.c_str());
    long statut = 0;
    if (curl_easy_perform(c) == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &statut);
    curl_slist_free_all(entetes);
    curl_easy_cleanup(c);
    return statut == 200 ? recu : std::string();
}

std::string jeton(int port) {
    const Json corps{{"username", json::utf8(config::DEMO_IDENTIFIANT)},
                     {"password", json::utf8(config::DEMO_MOT_DE_PASSE)}};
    const auto r = json::lire(demander(port, "/auth/token/", {}, "", json::compact(corps)));
    return r && r->is_object() && r->contains("access") ? (*r)["access"].get<std::string>() : std::string();
}

double mediane(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The median time of `n` answers of the address, and the size of the last.
double repondre_ms(int port, const std::string& chemin, const std::string& j, const char* accepte, int n,
                   std::size_t& octets) {
    std::vector<double> t;
    for (int k = 0; k < n; ++k) {
        const auto debut = std::chrono::steady_clock::now();
        octets = demander(port, chemin, j, accepte).size();
        t.push_back(banc::depuis_ms(debut));
    }
    return mediane(t);
}

// The plain indexed SELECT of the rows of these resources, every row's stored text read.
double selectionner_ms(const QString& base, const std::vector<std::string>& ressources, int n) {
    sqlite3* b = nullptr;
    sqlite3_open_v2(QFile::encodeName(base).constData(), &b, SQLITE_OPEN_READONLY, nullptr);
    std::vector<double> t;
    for (int k = 0; k < n; ++k) {
        const auto debut = std::chrono::steady_clock::now();
        std::size_t octets = 0;
        for (const std::string& r : ressources) {
            sqlite3_stmt* q = nullptr;
            sqlite3_prepare_v2(b, "SELECT charge FROM lignes WHERE ressource = ?1 ORDER BY rid", -1, &q, nullptr);
            sqlite3_bind_text(q, 1, r.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(q) == SQLITE_ROW) octets += static_cast<std::size_t>(sqlite3_column_bytes(q, 0));
            sqlite3_finalize(q);
        }
        benchmark::DoNotOptimize(octets);
        t.push_back(banc::depuis_ms(debut));
    }
    sqlite3_close(b);
    return mediane(t);
}

// A line of /proc/<pid>/status, in MB.
double memoire_mo(qint64 pid, const char* cle) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string ligne;
    while (std::getline(f, ligne))
        if (ligne.rfind(cle, 0) == 0) return std::stod(ligne.substr(std::string(cle).size())) / 1024.0;
    return 0;
}

void BM_SemerVingtMilleEleves(benchmark::State& state) {
    const Lancee& petite = instance(PETITE);
    const Lancee& grande = instance(GRANDE);
    if (!petite.port || !grande.port) {
        state.SkipWithError("L'instance n'a pas démarré.");
        return;
    }
    for (auto _ : state) state.SetIterationTime(grande.graine_ms / 1000.0);
    banc::rapporter(state, grande.graine_ms, petite.graine_ms, "base_2000_eleves_ms", 20000, GRANDE);
    state.counters["par_eleve_ratio"] = (grande.graine_ms / GRANDE) / (petite.graine_ms / PETITE);
}

// One view of the big school: its median time beside the plain SELECT of the rows it reads.
void vue(benchmark::State& state, const std::string& chemin, const std::vector<std::string>& lignes,
         double objectif_ms) {
    Lancee& l = instance(GRANDE);
    const std::string j = jeton(l.port);
    if (j.empty()) {
        state.SkipWithError("La connexion à l'instance a échoué.");
        return;
    }
    double ms = 0, base = 0;
    std::size_t octets = 0;
    for (auto _ : state) {
        ms = repondre_ms(l.port, chemin, j, "", 5, octets);
        base = selectionner_ms(l.base(), lignes, 5);
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, ms, base, "select_des_lignes_ms", objectif_ms, static_cast<double>(octets));
}

void BM_Direction(benchmark::State& state) {
    vue(state, "/direction/",
        {"classes", "affectations-enseignant", "encaissements", "inscriptions", "absences", "annees-scolaires"}, 300);
}

void BM_Impayes(benchmark::State& state) {
    vue(state, "/impayes/", {"encaissements", "inscriptions", "annees-scolaires"}, 300);
}

void BM_Rentabilite(benchmark::State& state) {
    vue(state, "/rentabilite/",
        {"annees-scolaires", "inscriptions", "encaissements", "ventes", "pieces-comptables", "fiches-paie", "classes",
         "enseignants", "personnel", "niveaux"},
        1000);
}

// A text the base answers to a statement (the first column of its first row), "" when none.
std::string lire_dans(const QString& base, const char* sql) {
    sqlite3* b = nullptr;
    std::string t;
    if (sqlite3_open_v2(QFile::encodeName(base).constData(), &b, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(b, sql, -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
            if (const auto* v = sqlite3_column_text(q, 0)) t = reinterpret_cast<const char*>(v);
        sqlite3_finalize(q);
    }
    sqlite3_close(b);
    return t;
}

void BM_FicheEleve(benchmark::State& state) {
    Lancee& l = instance(GRANDE);
    const std::string eleve =
        lire_dans(l.base(), "SELECT id FROM lignes WHERE ressource = 'eleves' ORDER BY rid DESC LIMIT 1");
    vue(state, "/eleves/" + eleve + "/", {"inscriptions", "parents", "absences", "encaissements"}, 500);
}

// The mean time of posting `n` new pupils with their guardian into a class of the first school's
// open year, as an import line does.
double creer_ms(Lancee& l, int n, int rang) {
    const std::string j = jeton(l.port);
    const std::string annee = lire_dans(l.base(), "SELECT id FROM lignes WHERE ressource = 'annees-scolaires' AND"
                                                  " json_extract(charge, '$.est_active') = 1 ORDER BY rid LIMIT 1");
    const std::string sql = "SELECT id || ' ' || ecole FROM lignes WHERE ressource = 'classes' AND annee = '" + annee +
                            "' ORDER BY rid LIMIT 1";
    const std::string classe_ecole = lire_dans(l.base(), sql.c_str());
    const std::string classe = classe_ecole.substr(0, classe_ecole.find(' '));
    const std::string ecole = classe_ecole.substr(classe_ecole.find(' ') + 1);
    double total = 0;
    for (int k = 0; k < n; ++k) {
        const std::string n_ = std::to_string(rang + k);
        const Json corps{{"nom", "Import" + n_},
                         {"prenom", "Awa"},
                         {"sexe", "F"},
                         {"date_naissance", "2014-03-02"},
                         {"classe", classe},
                         {"ecole", ecole},
                         {"annee_scolaire", annee},
                         {"tuteur_nom", "Mariam Import" + n_},
                         {"tuteur_lien", "mere"},
                         {"tuteur_telephone", "+223 66 " + n_}};
        CURL* c = curl_easy_init();
        std::string recu;
        const std::string url = "http://127.0.0.1:" + std::to_string(l.port) + "/api/v1/ressources/eleves/";
        const std::string texte = json::compact(corps);
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &ajouter);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &recu);
        curl_slist* entetes = curl_slist_append(nullptr, "Content-Type: application/json");
        entetes = curl_slist_append(entetes, ("Authorization: Bearer " + j).c_str());
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, entetes);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, texte.c_str());
        const auto debut = std::chrono::steady_clock::now();
        curl_easy_perform(c);
        total += banc::depuis_ms(debut);
        curl_slist_free_all(entetes);
        curl_easy_cleanup(c);
    }
    return total / n;
}

void BM_CreerUnEleve(benchmark::State& state) {
    Lancee& grande = instance(GRANDE);
    Lancee& petite = instance(PETITE);
    double ms = 0, base = 0;
    int rang = 0;
    for (auto _ : state) {
        base = creer_ms(petite, 50, rang);
        ms = creer_ms(grande, 50, rang);
        rang += 50;
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, ms, base, "dans_2000_eleves_ms", 1.5 * base, 50);
}

void BM_EmploiDuTemps(benchmark::State& state) {
    Lancee& l = instance(GRANDE);
    const std::string j = jeton(l.port);
    if (j.empty()) {
        state.SkipWithError("La connexion à l'instance a échoué.");
        return;
    }
    double ms = 0, plat = 0;
    std::size_t octets = 0, plats = 0;
    for (auto _ : state) {
        ms = repondre_ms(l.port, "/emploi-du-temps/", j, "", 5, octets);
        plat = repondre_ms(l.port, "/emploi-du-temps/", j, nullptr, 5, plats);
        state.SetIterationTime(ms / 1000.0);
    }
    // Target: the compressed answer within twice the plain one (brotli took thirty times as long).
    banc::rapporter(state, ms, plat, "sans_compression_ms", 2 * plat, static_cast<double>(plats));
    state.counters["select_des_lignes_ms"] = selectionner_ms(l.base(), {"creneaux"}, 5);
}

void BM_MemoireResidente(benchmark::State& state) {
    Lancee& grande = instance(GRANDE);
    Lancee& petite = instance(PETITE);
    // The small school serves the same views, so that both have lived the same.
    const std::string j = jeton(petite.port);
    for (const char* chemin : {"/direction/", "/impayes/", "/emploi-du-temps/"}) demander(petite.port, chemin, j, "");
    for (auto _ : state) {
        const double pic = memoire_mo(grande.processus.processId(), "VmHWM:");
        const double base = memoire_mo(petite.processus.processId(), "VmHWM:");
        state.SetIterationTime(1);
        state.counters["pic_mo"] = pic;
        state.counters["base_2000_eleves_pic_mo"] = base;
        state.counters["ratio"] = base > 0 ? pic / base : 0;
        state.counters["objectif_mo"] = 400;
        state.counters["actuelle_mo"] = memoire_mo(grande.processus.processId(), "VmRSS:");
        state.counters["base_2000_eleves_actuelle_mo"] = memoire_mo(petite.processus.processId(), "VmRSS:");
    }
}

}  // namespace

BENCHMARK(BM_SemerVingtMilleEleves)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Direction)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rentabilite)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FicheEleve)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreerUnEleve)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Impayes)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmploiDuTemps)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoireResidente)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
