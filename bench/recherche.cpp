// The search across the school at every keystroke: one search of a two-word term across every
// kind, on the mirror of a school of 10000 pupils, against a bare count(*) of the same tables
// measured in the same run. The school is generated here, in the shape of the demo instance's
// rows, and stored by the mirror itself.
//
// Three searches: a name found among pupils, families and enrolments; two words found nowhere
// (every row of every kind is examined); and the first search after the base changed, which takes
// the search texts of every table again.
#include "recherche.h"
#include "json.h"
#include "miroir.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// The other large tables follow from this number by integer division or by loops over the pupils:
// 333 classes, 6,666 families, 400 teachers, 18,000 enrolments and 102,000 payments.
constexpr int ELEVES = 10000;
const std::string COMPTE = "3f9c2a1e@demo.mirevo.app";

// Gives the table name as text to be joined into the SQL of BM_count, because SQLite cannot bind a
// table name as a parameter.
std::string table_de(const QString& ressource) {
    return miroir::nom_table(ressource).toStdString();
}

// Owns the temporary directory, the mirror stored in it and the generator that fills it. All rows
// are written during construction; afterwards the benchmarks reach the mirror through m() and its
// SQLite handle through base(). Only BM_recherche_apres_un_changement alters a row later.
class Ecole {
public:
    // The seed is fixed, so each run searches the same school. The name lists are declared below
    // but have their values before this body starts, so generer() can draw from them.
    Ecole() : alea_(20260115) {
        miroir_ = std::make_unique<miroir::Miroir>(dossier_.path(), QString::fromStdString(COMPTE));
        generer();
        // The search's functions are there before the measures.
        recherche::installer(base());
    }
    miroir::Miroir& m() { return *miroir_; }
    // A borrowed handle of the mirror's own connection: callers finalize their statements but must
    // not close it.
    sqlite3* base() const { return miroir_->connexion().natif(); }
    const std::map<std::string, int>& tailles() const { return tailles_; }
    // The order matters: entry 0 is the year of the first school in generer() and entry 1 that of
    // the second. Classes, pupils and enrolments pick their year by the school's position.
    QStringList annees_en_cours() const { return {"a-2025-s1", "a-2025-s2"}; }

private:
    // Must stay above miroir_: members are destroyed in reverse order, so the mirror goes before
    // its directory is deleted.
    QTemporaryDir dossier_;
    std::unique_ptr<miroir::Miroir> miroir_;
    QRandomGenerator alea_;
    std::map<std::string, int> tailles_;
    // Runs on across all pupils and years, so receipt numbers do not repeat: R100000, R100001 and
    // so on.
    int serie_ = 0;

    // Forty first names and forty family names make 1,600 pairs. Over 10,000 pupils a given pair,
    // such as the one BM_recherche_nom looks for, is expected about six times. Changing the length
    // of either list changes the number of results and so the cost of that search.
    const QStringList prenoms = {"Aminata",   "Moussa",   "Fatoumata", "Ibrahim", "Awa",     "Seydou", "Mariam",
                                 "Oumar",     "Kadiatou", "Boubacar",  "Aïssata", "Mamadou", "Hawa",   "Souleymane",
                                 "Djénéba",   "Adama",    "Rokia",     "Bakary",  "Oumou",   "Cheick", "Salimata",
                                 "Lassana",   "Fanta",    "Modibo",    "Assétou", "Yacouba", "Bintou", "Issa",
                                 "Nana",      "Drissa",   "Kadidia",   "Hamidou", "Coumba",  "Sidiki", "Maïmouna",
                                 "Abdoulaye", "Safiatou", "Karim",     "Ramata",  "Zoumana"};
    const QStringList noms = {"Traoré",   "Diarra", "Keïta",   "Coulibaly", "Diallo",  "Sangaré", "Cissé",   "Touré",
                              "Konaté",   "Sidibé", "Dembélé", "Camara",    "Kanté",   "Doumbia", "Maïga",   "Sissoko",
                              "Bagayoko", "Samaké", "Fofana",  "Koné",      "Ballo",   "Dao",     "Guindo",  "Sanogo",
                              "Bamba",    "Togola", "Kouyaté", "Niaré",     "Tangara", "Berthé",  "Haïdara", "Cissoko",
                              "Sow",      "Barry",  "Tall",    "Kamissoko", "Goïta",   "Sacko",   "Diakité", "Mariko"};
    const QStringList quartiers = {"Badalabougou",  "Hamdallaye",   "Lafiabougou", "Missira",        "Sogoniko",
                                   "Kalaban Coura", "Magnambougou", "Djélibougou", "Baco Djicoroni", "Niaréla"};

    // The list must not be empty, since there would be no valid index to draw.
    QString pris(const QStringList& l) { return l[alea_.bounded(static_cast<int>(l.size()))]; }
    // Builds the 8-4-4-4-12 form from zero-padded hexadecimal numbers, with the version digit 4
    // and the variant digit a written in the pattern. The mask keeps 48 bits, exactly the 12
    // digits of the last group.
    std::string uuid() {
        const QChar zero(u'0');
        return QStringLiteral("%1-%2-4%3-a%4-%5")
            .arg(alea_.generate(), 8, 16, zero)
            .arg(alea_.bounded(0x10000), 4, 16, zero)
            .arg(alea_.bounded(0x1000), 3, 16, zero)
            .arg(alea_.bounded(0x1000), 3, 16, zero)
            .arg(alea_.generate64() & 0xffffffffffffULL, 12, 16, zero)
            .toStdString();
    }
    // The upper bound of bounded() is excluded: months run from 1 to 12 and days from 1 to 28, so
    // the date exists in February too.
    std::string date(int annee) {
        const QChar zero(u'0');
        return QStringLiteral("%1-%2-%3")
            .arg(annee)
            .arg(alea_.bounded(1, 13), 2, 10, zero)
            .arg(alea_.bounded(1, 29), 2, 10, zero)
            .toStdString();
    }
    std::string telephone() {
        return "+223 " + std::to_string(alea_.bounded(60, 100)) + " " + std::to_string(alea_.bounded(100000, 999999));
    }
    // The fields shared by the rows; callers add their own with update(), which replaces a key
    // already present. The drawn digit is 1 to 9 for the creation day and 0 to 9 for the update
    // day, so the dates stay well formed (1 to 9 September, 10 to 19 October) and an update never
    // precedes its creation.
    Json commun(const std::string& ecole) {
        return {{"id", uuid()},
                {"ecole", ecole},
                {"created_at", "2025-09-0" + std::to_string(alea_.bounded(1, 10)) + "T08:12:44.913205Z"},
                {"updated_at", "2025-10-1" + std::to_string(alea_.bounded(0, 10)) + "T17:03:21.551920Z"}};
    }

    // The size recorded is that of this call alone, so a resource has to be stored in a single
    // call for tailles() to give its full count.
    void poser(const std::string& ressource, const std::vector<Json>& lignes) {
        miroir_->poser(QString::fromStdString(ressource), lignes, false, 1);
        tailles_[ressource] = static_cast<int>(lignes.size());
    }

    // The order follows the references: classes and families are complete before the pupils, who
    // copy ids, names and telephone numbers from them, and each pupil is made before the
    // enrolments and payments that name them. The draws share one generator, so moving a block
    // also changes the values after it.
    void generer() {
        const std::vector<std::string> ecoles_ids = {"e-lycee-badala", "e-college-hamdallaye"};
        std::vector<Json> ecoles;
        for (std::size_t i = 0; i < ecoles_ids.size(); ++i) {
            Json e = commun(ecoles_ids[i]);
            // A fixed id replaces the drawn one, because the rows of the other tables name their
            // school by it. The ecole key goes away, as a school does not belong to another.
            e["id"] = ecoles_ids[i];
            e.erase("ecole");
            e.update({{"nom", i ? "Collège Hamdallaye" : "Lycée Badalabougou"},
                      {"sigle", i ? "CH" : "LB"},
                      {"ville", "Bamako"},
                      {"quartier", i ? "Hamdallaye" : "Badalabougou"},
                      {"telephone", telephone()},
                      {"latitude", 12.6392},
                      {"longitude", -8.0029}});
            ecoles.push_back(e);
        }
        poser("ecoles", ecoles);

        // Classes: thirty pupils each, in the two schools.
        const QStringList niveaux = {"7e", "8e", "9e", "10e", "11e", "12e", "Terminale"};
        std::vector<Json> classes;
        for (int i = 0; i < ELEVES / 30; ++i) {
            // The parity of i chooses the school here, and again the school's name and year below,
            // so the three agree.
            const std::string ecole = ecoles_ids[i % 2];
            Json c = commun(ecole);
            const QString niveau = niveaux[i % niveaux.size()];
            // The level changes with each class and the letter after each round of seven levels:
            // class 20 has level 20 % 7 = 6 and letter 20 / 7 = 2, hence "Terminale C". After 26
            // rounds the letters start again, so class 182 is "7e A" like class 0; classes are
            // told apart by id, not by name.
            c.update(
                {{"nom", (niveau + " " + QChar(static_cast<char16_t>(u'A' + i / niveaux.size() % 26))).toStdString()},
                 {"niveau", "n-" + std::to_string(i % niveaux.size())},
                 {"niveau_nom", niveau.toStdString()},
                 {"ecole_nom", i % 2 ? "Collège Hamdallaye" : "Lycée Badalabougou"},
                 {"annee_scolaire", annees_en_cours()[i % 2].toStdString()},
                 {"capacite", 40},
                 {"effectif", 30},
                 {"salle", "Salle " + std::to_string(i)}});
            classes.push_back(c);
        }
        poser("classes", classes);

        std::vector<Json> parents;
        for (int i = 0; i < ELEVES * 2 / 3; ++i) {
            Json p = commun(ecoles_ids[i % 2]);
            p.update({{"nom_complet", (pris(prenoms) + " " + pris(noms)).toStdString()},
                      {"telephone", telephone()},
                      {"email", "famille" + std::to_string(i) + "@exemple.ml"},
                      {"quartier", pris(quartiers).toStdString()},
                      {"profession", "Commerçant"},
                      {"lien", "pere"},
                      {"lien_libelle", "Père"},
                      {"nombre_enfants", 1 + i % 3}});
            parents.push_back(p);
        }
        poser("parents", parents);

        std::vector<Json> eleves, inscriptions, encaissements;
        for (int i = 0; i < ELEVES; ++i) {
            // A reference into classes, valid because that list no longer grows. The pupil takes
            // the school from the class, so the two cannot disagree.
            const Json& classe = classes[static_cast<std::size_t>(alea_.bounded(static_cast<int>(classes.size())))];
            const std::string ecole = classe["ecole"];
            const QString prenom = pris(prenoms), nom = pris(noms);
            // Three pupils share two families: pupils 0 and 1 get family 0, pupil 2 gets family 1,
            // pupils 3 and 4 get family 2. The last pupil, 9999, computes 6666, one past the end,
            // and the modulo brings it back to family 0.
            const Json& famille = parents[static_cast<std::size_t>(i * 2 / 3) % parents.size()];
            Json e = commun(ecole);
            const std::string id = e["id"];
            const bool fille = i % 2;
            e.update({{"prenom", prenom.toStdString()},
                      {"nom", nom.toStdString()},
                      {"nom_complet", (prenom + " " + nom).toStdString()},
                      {"matricule", "MAT-" + std::to_string(2019 + i % 7) + "-" + std::to_string(10000 + i)},
                      {"sexe", fille ? "F" : "M"},
                      {"sexe_libelle", fille ? "Féminin" : "Masculin"},
                      {"date_naissance", date(2008 + i % 10)},
                      {"lieu_naissance", "Bamako"},
                      {"nationalite", "Mali"},
                      {"classe", classe["id"]},
                      {"classe_nom", classe["nom"]},
                      {"photo", "/media/eleves/" + id + ".jpg"},
                      {"adresse", pris(quartiers).toStdString() + ", rue " + std::to_string(alea_.bounded(1, 500))},
                      {"tuteur_nom", famille["nom_complet"]},
                      {"tuteur_lien", "pere"},
                      {"tuteur_telephone", famille["telephone"]},
                      {"tuteur_quartier", pris(quartiers).toStdString()},
                      {"etat", "scolarite"},
                      {"etat_libelle", "Scolarisé"},
                      {"parents", {famille["id"]}},
                      {"par_annee",
                       {{"a-2024-s1", {{"classe", "c-ancienne"}, {"classe_nom", "Ancienne classe"}}},
                        {annees_en_cours()[ecole == ecoles_ids[0] ? 0 : 1].toStdString(),
                         {{"classe", classe["id"]}, {"classe_nom", classe["nom"]}}}}}});
            // Stored as a copy, because the enrolments and payments below still read the name from
            // e.
            eleves.push_back(e);

            // An enrolment this year, and one the year before for most pupils.
            for (int annee = 0; annee < (i % 5 ? 2 : 1); ++annee) {
                // Here annee is 0 for the current year and 1 for the one before. Pupils whose
                // number is a multiple of 5 have the current year only, so 8,000 of the 10,000 get
                // a second enrolment.
                Json ins = commun(ecole);
                ins.update({{"eleve", id},
                            {"eleve_nom", e["nom_complet"]},
                            {"classe", classe["id"]},
                            {"classe_nom", annee ? "Ancienne classe" : classe["nom"]},
                            {"annee_scolaire",
                             annee ? "a-2024-s1" : annees_en_cours()[ecole == ecoles_ids[0] ? 0 : 1].toStdString()},
                            {"type", "reinscription"},
                            {"type_libelle", "Réinscription"},
                            {"statut", "validee"},
                            {"statut_libelle", "Validée"},
                            {"montant_scolarite", 225000},
                            {"frais_inscription", 15000},
                            {"remise", 0},
                            {"montant_paye", 90000}});
                const std::string inscription = ins["id"];
                inscriptions.push_back(ins);
                // Monthly payments of that year.
                for (int mois = 0; mois < (annee ? 9 : 3); ++mois) {
                    // Three payments for the current year and nine for the previous one: 30,000 +
                    // 72,000 rows in all, the largest table of the school.
                    Json p = commun(ecole);
                    // The month starts in October and wraps at the new year: mois 0 gives 10, 2
                    // gives 12, 3 gives 1 and 8 gives 6. Each third payment, from the first on, is
                    // by mobile money and draws a reference; the others are in cash with an empty
                    // one.
                    p.update({{"inscription", inscription},
                              {"eleve_nom", e["nom_complet"]},
                              {"classe_nom", ins["classe_nom"]},
                              {"annee_scolaire", ins["annee_scolaire"]},
                              {"numero_recu", "R" + std::to_string(100000 + serie_++)},
                              {"type_paiement", "mensualite"},
                              {"type_libelle", "Mensualité"},
                              {"mois", 1 + (mois + 9) % 12},
                              {"annee", 2024 + (annee ? 0 : 1)},
                              {"montant", 25000},
                              {"mode_paiement", mois % 3 ? "especes" : "orange_money"},
                              {"mode_libelle", mois % 3 ? "Espèces" : "Orange Money"},
                              {"reference", mois % 3 ? "" : "OM" + std::to_string(alea_.bounded(100000000, 999999999))},
                              {"date_paiement", date(2024 + (annee ? 0 : 1))},
                              {"statut", "valide"},
                              {"statut_libelle", "Validé"},
                              {"observation", ""}});
                    encaissements.push_back(p);
                }
            }
        }
        // Stored only once the loop is over, so the three lists are held in memory whole and each
        // resource is written by one call.
        poser("eleves", eleves);
        poser("inscriptions", inscriptions);
        poser("encaissements", encaissements);

        std::vector<Json> enseignants, personnel, comptes, pieces, produits, matieres;
        for (int i = 0; i < ELEVES / 25; ++i) {
            Json e = commun(ecoles_ids[i % 2]);
            e.update({{"nom_complet", (pris(prenoms) + " " + pris(noms)).toStdString()},
                      {"telephone", telephone()},
                      {"email", "enseignant" + std::to_string(i) + "@exemple.ml"},
                      {"type_contrat", "vacataire"},
                      {"type_contrat_libelle", "Vacataire"},
                      {"taux_horaire", 3500},
                      {"matieres", {"m-1", "m-2"}}});
            enseignants.push_back(e);
        }
        for (int i = 0; i < 120; ++i) {
            Json p = commun(ecoles_ids[i % 2]);
            p.update({{"nom_complet", (pris(prenoms) + " " + pris(noms)).toStdString()},
                      {"poste", "p-" + std::to_string(i % 6)},
                      {"poste_nom", i % 2 ? "Surveillant" : "Secrétaire"},
                      {"telephone", telephone()},
                      {"salaire_base", 150000}});
            personnel.push_back(p);
        }
        // One account in five is an accountant, 120 of the 600; the others are teachers.
        for (int i = 0; i < 600; ++i) {
            Json c = commun(ecoles_ids[i % 2]);
            c.update({{"nom_complet", (pris(prenoms) + " " + pris(noms)).toStdString()},
                      {"email", "compte" + std::to_string(i) + "@exemple.ml"},
                      {"telephone", telephone()},
                      {"role", "r-" + std::to_string(i % 5)},
                      {"role_nom", i % 5 ? "Enseignant" : "Comptable"},
                      {"actif", true}});
            comptes.push_back(c);
        }
        // School and kind both follow the parity of i: the first school holds the receipts and the
        // second the expenses. Amounts go from 5,000 to 14,750 and repeat every 40 entries; entry
        // 41 is an expense of 5,250.
        for (int i = 0; i < 3000; ++i) {
            Json p = commun(ecoles_ids[i % 2]);
            p.update({{"libelle", i % 2 ? "Achat de craies et fournitures" : "Facture d'électricité EDM"},
                      {"reference", "PC-" + std::to_string(2025) + "-" + std::to_string(i)},
                      {"type_piece", i % 2 ? "depense" : "recette"},
                      {"type_libelle", i % 2 ? "Dépense" : "Recette"},
                      {"date", date(2025)},
                      {"montant", 5000 + 250 * (i % 40)},
                      {"categorie_nom", "Fonctionnement"}});
            pieces.push_back(p);
        }
        for (int i = 0; i < 60; ++i) {
            Json p = commun(ecoles_ids[i % 2]);
            p.update({{"nom", "Tenue scolaire taille " + std::to_string(i)},
                      {"type_libelle", "Uniforme"},
                      {"prix_vente", 7500},
                      {"stock", 40}});
            produits.push_back(p);
        }
        const QStringList noms_matieres = {"Mathématiques",   "Français",           "Anglais",
                                           "Physique-Chimie", "Sciences de la vie", "Histoire-Géographie",
                                           "Philosophie",     "Éducation physique", "Informatique",
                                           "Économie"};
        // Ten names serve forty subjects, so each name comes back four times. The code carries i
        // and stays unique.
        for (int i = 0; i < 40; ++i) {
            Json m = commun(ecoles_ids[i % 2]);
            m.update({{"nom", noms_matieres[i % noms_matieres.size()].toStdString()},
                      {"code", "MAT" + std::to_string(i)},
                      {"coefficient", 1 + i % 4}});
            matieres.push_back(m);
        }
        poser("enseignants", enseignants);
        poser("personnel", personnel);
        poser("comptes", comptes);
        poser("pieces-comptables", pieces);
        poser("produits", produits);
        poser("matieres", matieres);
    }
};

// Built on the first call and shared by all the benchmarks, so a change made by one of them is
// seen by those that run after it.
Ecole& ecole() {
    static Ecole e;
    return e;
}

// The baseline: a bare count(*) of each table the search reads.
void BM_count(benchmark::State& state) {
    // The statements' texts are built before the loop; what is timed is preparing, running and
    // finalizing each one.
    Ecole& e = ecole();
    std::vector<std::string> sql;
    for (const recherche::Cible& c : recherche::CIBLES())
        sql.push_back("SELECT count(*) FROM " + table_de(c.ressource));
    long long total = 0;
    for (auto _ : state) {
        total = 0;
        for (const std::string& s : sql) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(e.base(), s.c_str(), -1, &st, nullptr);
            // A count without grouping gives a single row, so one step is enough. If preparation
            // failed, st stays null, the step yields no row and that table adds nothing to the
            // total.
            if (sqlite3_step(st) == SQLITE_ROW)
                total += sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["lignes"] = static_cast<double>(total);
}

// Shared by the two searches on an unchanged base. Converting the term to a QString and freeing
// the result list both fall inside the timed loop. The counter resultats keeps the length of the
// last list, which tells whether the term found what it was meant to.
void chercher(benchmark::State& state, const char* terme) {
    Ecole& e = ecole();
    const recherche::Portee portee{.annees = e.annees_en_cours()};
    qsizetype trouves = 0;
    for (auto _ : state) {
        const QList<recherche::Resultat> r = recherche::chercher(e.m(), QString::fromUtf8(terme), portee);
        trouves = r.size();
        benchmark::DoNotOptimize(trouves);
    }
    state.counters["resultats"] = static_cast<double>(trouves);
}

// A pupil's first name and family name, found among pupils, families and enrolments.
void BM_recherche_nom(benchmark::State& state) {
    // Typed in lower case and without accents, while the rows hold "Aminata" and "Traoré": a match
    // depends on the search treating both spellings alike.
    chercher(state, "aminata traore");
}

// Two words found nowhere: every row of every kind is examined.
void BM_recherche_absente(benchmark::State& state) {
    // The word zorro stands in no generated row, whereas Bamako is the birthplace of each pupil
    // and the town of both schools. An empty result therefore rests on the search asking for both
    // words.
    chercher(state, "zorro bamako");
}

// The first search after the base changed (a form saved, a synchronisation): the search texts of
// every table are taken again before the words are looked for.
void BM_recherche_apres_un_changement(benchmark::State& state) {
    Ecole& e = ecole();
    const recherche::Portee portee{.annees = e.annees_en_cours()};
    int n = 0;
    for (auto _ : state) {
        // The clock is stopped during the write, so that only the search that follows it is
        // counted.
        state.PauseTiming();
        // The value alternates between 1 and 0 from one iteration to the next, so each update
        // really alters the row. One pupil is enough to make the base differ from what the last
        // search saw.
        e.m().connexion().executer("UPDATE r_eleves SET local = " + std::to_string(++n % 2) + " WHERE rowid = 1");
        state.ResumeTiming();
        benchmark::DoNotOptimize(recherche::chercher(e.m(), QStringLiteral("aminata traore"), portee));
    }
}

} // namespace

// This one has to be registered first: benchmarks run in the order of registration, and the
// reporter in main() needs the time of the count before it can print a ratio for the searches.
BENCHMARK(BM_count)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_recherche_nom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_recherche_absente)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_recherche_apres_un_changement)->Unit(benchmark::kMillisecond);

// Written by hand instead of the library's ready-made main, to generate the school beforehand and
// to pass its own reporter.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ecole(); // the school is generated once, outside the measures
    // The sizes come from an ordered map, so the resources are listed alphabetically and not in
    // the order they were stored.
    for (const auto& [r, n] : ecole().tailles())
        std::cout << r << " : " << n << " lignes\n";
    // Each search is printed beside the count(*) of the same tables, with the ratio of the two.
    struct Rapport : benchmark::ConsoleReporter {
        // The time of the latest count(*) run, in milliseconds. Zero means that none has been
        // reported, for instance when a filter on the command line leaves BM_count out; no ratio
        // is printed then.
        double compte = 0;
        void ReportRuns(const std::vector<Run>& runs) override {
            // The usual table line comes first, so that the comparison appears below the benchmark
            // it belongs to.
            ConsoleReporter::ReportRuns(runs);
            for (const Run& r : runs) {
                // Given in the unit the benchmark was registered with. The ms label and the ratio
                // hold because all four registrations ask for milliseconds; a new one in another
                // unit would print wrong figures.
                const double ms = r.GetAdjustedRealTime();
                // The baseline is recognised by its name alone, so a search benchmark must not
                // have "count" in its name, or its time would replace the reference.
                if (r.benchmark_name().find("count") != std::string::npos) {
                    compte = ms;
                } else if (compte > 0) {
                    // A search of 30 ms beside a count of 10 ms prints a ratio of 3; below 1 the
                    // search is the faster of the two.
                    GetOutputStream() << "  " << r.benchmark_name() << " : " << ms << " ms, count(*) : " << compte
                                      << " ms, rapport " << ms / compte << "\n";
                }
            }
        }
    } rapport;
    benchmark::RunSpecifiedBenchmarks(&rapport);
    benchmark::Shutdown();
    return 0;
}
