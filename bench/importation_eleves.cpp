// The analysis of a pupils' table against a large school as the demo instance serves it (100,000
// pupils with their enrolments, pulled into a mirror by bench/commun/ecole.h): 10,000 lines, half
// the school's own pupils (their matricule, names, birth date and class, so that each is
// recognised), half new pupils (names of the school in other pairs, no matricule), judged by the
// pupil engine from a fresh read of the mirror. Target: at most 1.5 times the baseline, and under
// 3 s in all.
// Baseline of the same run: the bare listing of those pupils and enrolments (`importation::Connu`,
// every pupil of the account and the school's enrolments), which the analysis includes.
#include "regles/importation/importation_eleves.h"
#include "commun/ecole.h"
#include "commun/mesure.h"
#include "socle/litteral.h"
#include "socle/valeurs.h"

#include <benchmark/benchmark.h>

namespace {

using litteral::u;

int eleves_demandes() {
    const QByteArray n = qgetenv("MIREVO_BANC_ELEVES");
    return n.isEmpty() ? 100000 : n.toInt();
}

int lignes_demandees() {
    const QByteArray n = qgetenv("MIREVO_BANC_LIGNES");
    return n.isEmpty() ? 10000 : n.toInt();
}

banc::Ecole& ecole() {
    static banc::Ecole e(eleves_demandes());
    return e;
}

struct Import {
    QString ecole;
    QString annee;
    tableur::Tableau tableau;
    importation::Association association;
};

// The table, built once from the mirror's rows: the school's pupils of the open year and their
// class names.
const Import& preparer() {
    static const Import I = [] {
        banc::Ecole& e = ecole();
        Import i;
        i.ecole = e.compte.ecoles.isEmpty() ? QString() : e.compte.ecoles.first().id;
        importation::Connu connu(*e.miroir, i.ecole);
        for (const Json& a : connu.annees())
            if (valeurs::champ(a, "est_active") == true) i.annee = valeurs::texte_de(a, "id");
        QMap<QString, QString> noms_de_classe;
        for (const Json& c : connu.classes(i.annee))
            noms_de_classe.insert(valeurs::texte_de(c, "id"), valeurs::texte_de(c, "nom"));
        const QStringList cles{u("matricule"), u("nom"), u("prenom"), u("sexe"), u("date_naissance"), u("classe")};
        for (int k = 0; k < cles.size(); ++k) {
            i.tableau.entetes << cles[k];
            i.association.insert(k, cles[k]);
        }
        std::vector<const Json*> eleves;
        for (const Json& el : connu.lister(u("eleves")))
            if (noms_de_classe.contains(valeurs::texte_de(el, "classe"))) eleves.push_back(&el);
        if (eleves.empty()) throw Erreur(u("Aucun élève dans une classe de l'année ouverte."));
        const int n = lignes_demandees();
        for (int k = 0; k < n; ++k) {
            const Json& el = *eleves[static_cast<std::size_t>(k / 2) % eleves.size()];
            const Json& autre = *eleves[static_cast<std::size_t>(k * 7 + 3) % eleves.size()];
            const QString classe = noms_de_classe.value(valeurs::texte_de(el, "classe"));
            const QString date = valeurs::texte_de(el, "date_naissance").left(10);
            QList<tableur::Valeur> rangee;
            if (k % 2 == 0) {
                rangee = {valeurs::texte_de(el, "matricule"),   valeurs::texte_de(el, "nom"),
                          valeurs::texte_de(el, "prenom"),      valeurs::texte_de(el, "sexe"),
                          QDate::fromString(date, Qt::ISODate), classe};
            } else {
                rangee = {QString(),
                          valeurs::texte_de(autre, "nom"),
                          valeurs::texte_de(el, "prenom"),
                          valeurs::texte_de(el, "sexe"),
                          QDate::fromString(date, Qt::ISODate).addDays(k % 300),
                          classe};
            }
            i.tableau.lignes.append({k + 2, rangee});
        }
        return i;
    }();
    return I;
}

void BM_AnalyserUneListeDEleves(benchmark::State& state) {
    banc::Ecole& e = ecole();
    const Import& i = preparer();
    double total = 0, base = 0, crees = 0;
    for (auto _ : state) {
        {
            const auto t0 = std::chrono::steady_clock::now();
            importation::Connu connu(*e.miroir, i.ecole);
            benchmark::DoNotOptimize(connu.lister(u("eleves"), false).size());
            benchmark::DoNotOptimize(connu.lister(u("inscriptions")).size());
            base += banc::depuis_ms(t0);
        }
        const auto t0 = std::chrono::steady_clock::now();
        importation::Connu connu(*e.miroir, i.ecole);
        importation::MoteurEleves moteur(connu, i.annee);
        const importation::Lecture lecture = moteur.analyser(i.tableau, i.association);
        const double ms = banc::depuis_ms(t0);
        crees = lecture.compter(importation::CREER);
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, base, "liste_connue_ms", 3000, crees);
    state.counters["objectif_ratio"] = 1.5;
    state.counters["lignes"] = static_cast<double>(i.tableau.lignes.size());
}

}  // namespace

BENCHMARK(BM_AnalyserUneListeDEleves)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
