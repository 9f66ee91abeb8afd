// A pupils' import end to end against the demo instance, as the import page runs it: 10,000 new
// pupils with their guardian (MIREVO_BANC_LIGNES=N sets the lines) in the classes of the open year
// of a school of 2,000 pupils (MIREVO_BANC_ELEVES=N) pulled into a mirror by bench/commun/ecole.h;
// the analysis by the pupil engine, then the run through the workstation's import writer (each
// line posted to the instance and written into the mirror). Target: under 2 minutes in all, and
// the last tenth of the lines as quick as the first (within 1.5 times).
// Baseline of the same run: as many bare posts of the same bodies by the client (no analysis, no
// mirror), timed over the first 500 lines and counted for every line, so that the ratio tells the
// workstation's share over the instance's.
#include "commun/ecole.h"
#include "commun/mesure.h"
#include "regles/importation/importation_eleves.h"
#include "socle/litteral.h"
#include "socle/valeurs.h"
#include "stockage/attente.h"
#include "synchro/importation_ecrivain.h"

#include <benchmark/benchmark.h>

namespace {

using litteral::u;

int eleves_demandes() {
    const QByteArray n = qgetenv("MIREVO_BANC_ELEVES");
    return n.isEmpty() ? 2000 : n.toInt();
}

int lignes_demandees() {
    const QByteArray n = qgetenv("MIREVO_BANC_LIGNES");
    return n.isEmpty() ? 10000 : n.toInt();
}

void BM_ImporterDixMilleEleves(benchmark::State& state) {
    banc::Ecole e(eleves_demandes());
    const QString ecole = e.compte.ecoles.isEmpty() ? QString() : e.compte.ecoles.first().id;
    e.client->ecole = ecole;
    QString annee;
    QStringList classes, ids_des_classes;
    {
        importation::Connu connu(*e.miroir, ecole);
        for (const Json& a : connu.annees())
            if (valeurs::champ(a, "est_active") == true) annee = valeurs::texte_de(a, "id");
        for (const Json& c : connu.classes(annee)) {
            classes << valeurs::texte_de(c, "nom");
            ids_des_classes << valeurs::texte_de(c, "id");
        }
    }
    if (classes.isEmpty()) {
        state.SkipWithError("Aucune classe dans l'année ouverte.");
        return;
    }
    const int n = lignes_demandees();
    const QStringList cles{u("nom"),    u("prenom"),     u("sexe"),        u("date_naissance"),
                           u("classe"), u("tuteur_nom"), u("tuteur_lien"), u("tuteur_telephone")};
    tableur::Tableau tableau;
    importation::Association association;
    for (int k = 0; k < cles.size(); ++k) {
        tableau.entetes << cles[k];
        association.insert(k, cles[k]);
    }
    for (int k = 0; k < n; ++k) {
        const QString rang = QString::number(k);
        tableau.lignes.append(
            {k + 2,
             {u("Importé") + rang, u("Awa"), k % 2 ? u("F") : u("M"), QDate(2013, 1, 1).addDays(k % 700),
              classes[k % classes.size()], u("Mariam Importé") + QString::number(k / 2), u("Mère"),
              u("+223 66 ") + QString::number(100000 + k / 2)}});
    }

    double analyse_ms = 0, execution_ms = 0, base_ms = 0, premiers_ms = 0, derniers_ms = 0, creees = 0, erreurs = 0;
    for (auto _ : state) {
        // The baseline: bare posts of the same bodies, the first 500 timed.
        {
            const int m = std::min(n, 500);
            const auto t0 = std::chrono::steady_clock::now();
            for (int k = 0; k < m; ++k) {
                const QString rang = QString::number(k);
                Json corps{{"nom", json::utf8(u("Témoin") + rang)},
                           {"prenom", "Awa"},
                           {"sexe", "F"},
                           {"date_naissance", "2013-05-02"},
                           {"classe", json::utf8(ids_des_classes[k % ids_des_classes.size()])},
                           {"ecole", json::utf8(ecole)},
                           {"annee_scolaire", json::utf8(annee)},
                           {"tuteur_nom", json::utf8(u("Fanta Témoin") + rang)},
                           {"tuteur_telephone", json::utf8(u("+223 65 ") + QString::number(100000 + k))}};
                e.client->post(u("/ressources/eleves/"), corps);
            }
            base_ms = banc::depuis_ms(t0) * n / m;
        }
        auto t0 = std::chrono::steady_clock::now();
        importation::Connu connu(*e.miroir, ecole);
        importation::MoteurEleves moteur(connu, annee);
        importation::Lecture lecture = moteur.analyser(tableau, association);
        analyse_ms = banc::depuis_ms(t0);

        attente::FileDattente file(e.dossier.path(), e.cle);
        importation::Ecrivain ecrivain(*e.client, file, *e.miroir);
        const int dixieme = std::max(1, n / 10);
        std::vector<double> fins;
        t0 = std::chrono::steady_clock::now();
        const importation::Progression progression = [&](int fait, int) {
            // Called before each line: when line `fait` (from 0) starts.
            if (static_cast<int>(fins.size()) <= fait) fins.push_back(banc::depuis_ms(t0));
        };
        // As the import page runs it: the rows written into the mirror a batch of lines at a time.
        ecrivain.par_lots(importation::LIGNES_PAR_LOT);
        const importation::Bilan bilan =
            importation::executer(moteur, lecture, ecrivain.fonction(), {}, {}, progression);
        ecrivain.par_lots(0);
        execution_ms = banc::depuis_ms(t0);
        creees = bilan.crees;
        erreurs = bilan.erreurs;
        if (!bilan.lignes.isEmpty() && bilan.erreurs > 0)
            std::fprintf(stderr, "[importation] %d lignes en erreur\n", bilan.erreurs);
        if (fins.size() >= static_cast<std::size_t>(n) && n > dixieme) {
            premiers_ms = fins[static_cast<std::size_t>(dixieme)];
            derniers_ms = execution_ms - fins[static_cast<std::size_t>(n - dixieme)];
        }
        state.SetIterationTime((analyse_ms + execution_ms) / 1000.0);
    }
    banc::rapporter(state, analyse_ms + execution_ms, base_ms, "posts_nus_ms", 120000, creees);
    state.counters["analyse_ms"] = analyse_ms;
    state.counters["execution_ms"] = execution_ms;
    state.counters["premier_dixieme_ms"] = premiers_ms;
    state.counters["dernier_dixieme_ms"] = derniers_ms;
    state.counters["dixiemes_ratio"] = premiers_ms > 0 ? derniers_ms / premiers_ms : 0;
    state.counters["lignes"] = n;
    state.counters["erreurs"] = erreurs;
}

}  // namespace

BENCHMARK(BM_ImporterDixMilleEleves)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
