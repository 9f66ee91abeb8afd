// The school office's views, computed from the rows of the base at each request: who may open
// which section, the scope a request looks at (the chosen school or the account's schools, the
// open year or the year named), and the cash desk's sums (what each validated enrolment owes
// month by month, what was paid, what is overdue).
#pragma once

#include "donnees/lignes.h"
#include "donnees/services.h"
#include "regles/bulletin_paie.h"
#include "serveur/routeur.h"
#include "socle/json.h"
#include "socle/valeurs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace instance::bureau {

// The short month names of the views' labels.
inline const char* const MOIS_COURTS[] = {"janv.", "févr.", "mars",  "avr.", "mai",  "juin",
                                          "juil.", "août",  "sept.", "oct.", "nov.", "déc."};

// A key of a row as an identifier text, as a plain text (a string only), as a whole number.
inline std::string champ(const Json& ligne, const char* cle) { return texte_id(valeurs::champ(ligne, cle)); }
inline std::string texte(const Json& ligne, const char* cle) {
    const Json& v = valeurs::champ(ligne, cle);
    return v.is_string() ? v.get<std::string>() : std::string();
}
inline long long entier(const Json& ligne, const char* cle) {
    return valeurs::entier_ou(valeurs::champ(ligne, cle), 0);
}

// Menu section -> the rights that open it, any one of them. A section of no row is open to every
// account.
const std::vector<std::pair<std::string, std::vector<std::string>>>& DROITS_DES_SECTIONS();

// Whether the account holds the right (an account whose profile names no rights holds them all;
// the empty right is everyone's).
bool a_le_droit(const Compte& compte, std::string_view droit);

// The sections of `navigation` the account's rights open, in order.
Json navigation_ouverte(const Compte& compte, const Json& navigation);

// What a request looks at.
struct Portee {
    std::vector<std::string> ecoles;  // the chosen school, or every school of the account
    std::set<std::string> annees;     // the year named by `annee`, or the open years of those schools
    bool une_ecole = false;           // a school was chosen
};

// The scope of an office view that asks the right `droit` (the section `section` names it in
// the refusal). 403 without the right, for a school outside the account's schools, or for a year
// of another school; 400 for a year that does not exist. `avec_annee` false: the years are left empty.
Portee portee(Services& s, const Requete& requete, std::string_view droit, std::string_view section,
              bool avec_annee = true);

// The day now at the school `ecole`, "YYYY-MM-DD", in its own zone (`heure::aujourdhui`).
std::string aujourdhui(Services& s, const std::string& ecole);
// The same at the school a view looks at: the chosen one, else the first of the account's.
std::string aujourdhui(Services& s, const Portee& p);
// Whole days from `de` to `a` (both "YYYY-MM-DD"); 0 when one does not read.
long long jours_entre(const std::string& de, const std::string& a);

// One instalment of an enrolment that is due and not fully paid.
struct Dette {
    std::string inscription, eleve_nom, classe_nom, ecole;
    std::string type_paiement;  // "inscription" or "mensualite"
    int mois = 0;               // 0 for the registration fee
    int annee = 0;
    std::string libelle, date_limite;
    long long reste = 0;
};

// The cash desk of a scope, on a given day.
struct Caisse {
    long long inscriptions = 0;           // validated enrolments
    long long du_sur_l_annee = 0;         // fees and schooling, discounts taken off
    long long paye = 0;                   // settled payments of those enrolments
    long long encaissements_valides = 0;  // settled payments of the scope's years
    std::vector<Dette> dettes;            // overdue and not fully paid, oldest first (the first `garder`)
    std::size_t nombre_de_dettes = 0;     // all of them
    long long reste_du = 0;               // what those still owe, all of them
    // What all of them still owe by class and age band of the debt (0: up to 30 days late, 1:
    // up to 60, 2: up to 90, 3: more), so that a chart of the list counts every one.
    std::map<std::pair<std::string, int>, long long> par_classe_et_anciennete;
    std::vector<Json> paiements;  // the payments of the scope's years, newest first
};

// The sums of the cash desk alone, by SQL over the typed figures of the rows (no instalment
// weighed): validated enrolments, what they owe over the year, what their settled payments
// brought, every settled payment of the scope's years.
// `reste`: what those enrolments have left to pay, each never below zero (a pupil who paid too
// much does not lower the debt of another).
// `credit`: what those enrolments were paid beyond what they owe, each never below zero;
// `a_rembourser`: the settled payments of the scope's cancelled enrolments, money to give back.
// `du_sur_l_annee - paye == reste - credit`.
// `presents`: of those enrolments, the pupils in the school today (a year ended: on its last day),
// by the stay rule.
struct Totaux {
    long long inscriptions = 0, du_sur_l_annee = 0, paye = 0, encaissements_valides = 0, reste = 0;
    long long credit = 0, a_rembourser = 0, presents = 0;
};
Totaux totaux(Services& s, const Portee& portee);

// `avec_paiements` false: the list of payments is left empty (the views that only sum them).
// `garder`: the debts kept in `dettes`, the oldest (all are counted and summed).
Caisse caisse(Services& s, const Portee& portee, const std::string& jour, bool avec_paiements = true,
              std::size_t garder = SIZE_MAX);

// The (month, year) of a school year from its first to its last month (24 at most).
std::vector<std::pair<int, int>> mois_scolaires(const std::string& debut, const std::string& fin);
// The schooling less the discount in `n` equal months (the remainder on the last).
std::vector<long long> mensualites(long long scolarite, long long remise, std::size_t n);
// What an enrolment owes for each month of its year (`mois`), by the stay rule: its schooling
// less its discount in equal months, at 0 the months its pupil is not in the school (a cancelled
// enrolment, before his arrival, after his departure), at the new class's fee from a change of
// class. `sejour` an enrolment row, or the stay's column of the sums (its `sorties` and
// `paliers`) with `statut` and `date_inscription` put in.
std::vector<long long> dus_des_mois(const Json& sejour, const std::vector<std::pair<int, int>>& mois,
                                    long long scolarite, long long remise);
// What an enrolment owes over its pupil's stay: its registration fees and the months of its year
// he owes (`dus_des_mois`); nothing for a cancelled one.
long long du_de_l_inscription(Services& s, const Json& inscription);
// The stay's column of the sums (JSON text, empty: the whole year) as `dus_des_mois` reads it.
Json sejour_des_sommes(const std::string& colonne, const std::string& statut, const std::string& date_inscription);
// The day of its month an instalment falls due.
int jour_d_echeance();
// What is left of each instalment of one enrolment (`dus`, in their order) once its settled
// payments are applied: each payment to the instalment it names (`nommes`, what was paid naming
// each one), what an instalment takes beyond its due, and what names none of them (`paye` is all
// the enrolment's settled payments), going to its first instalments still open. Their sum is
// what the enrolment has left to pay: its dues less its payments, never below zero.
std::vector<long long> restes_des_echeances(const std::vector<long long>& dus, const std::vector<long long>& nommes,
                                            long long paye);
// What an enrolment has left to pay: its fees and schooling, its discount taken off (between 0
// and the schooling), less its settled payments; never below zero.
long long reste_de_l_inscription(long long frais, long long scolarite, long long remise, long long paye);

// What the settled payments of the scope's years bring to each enrolment.
std::map<std::string, long long> payes_par_inscription(Services& s, const Portee& portee);

// The accent- and case-folded search term of `q`, "" below two characters (the term is ignored).
std::string terme(const Requete& requete);
// Whether the folded `texte` holds the folded term.
bool contient(const std::string& texte, const std::string& terme_plat);

// The employer's contributions on a gross pay subject to them: 16.4 %, to the nearest franc.
inline long long cotisation_patronale(long long brut) { return (brut * 164 + 500) / 1000; }

// Whether `x` is among `v`.
inline bool parmi(const std::vector<std::string>& v, const std::string& x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

// A month or a day on two digits: "03".
inline std::string deux(int n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

// An amount as the decimal text some answers carry, the way a server that adds decimals renders
// it: "12500.00".
inline std::string decimal(long long montant) { return std::to_string(montant) + ".00"; }

// The name of the scope's school, or "Toutes les écoles" over several.
std::string nom_de_la_portee(Services& s, const Portee& p);

// The employee's own contributions taken off a gross pay: 3.6 %, to the nearest franc (half to even).
inline long long retenue_salariale(long long brut) { return bulletin_paie::au_taux(brut, bulletin_paie::TAUX_SALARIE); }

// The lines a payslip of a monthly salary keeps when it is closed, in the payslip's order: the
// salary, the bonus when there is one, then the employee's and employer's contributions on the
// whole pay, salary and bonus (the employer's part only when the pay bears it). The payslip's
// `montant_brut` is the gross (salary and bonus), its `primes` the bonus, its `retenues` the
// employee's part, and its net the gross less that part.
inline Json lignes_de_salaire(long long salaire, long long primes, bool soumis) {
    Json lignes = Json::array({Json{{"nature", "gain"},
                                    {"code", "SALAIRE"},
                                    {"libelle", "Salaire de base"},
                                    {"base", salaire},
                                    {"montant", salaire}}});
    if (primes)
        lignes.push_back(Json{
            {"nature", "gain"}, {"code", "PRIME"}, {"libelle", "Prime de fin d'année scolaire"}, {"montant", primes}});
    lignes.push_back(Json{{"nature", "cotisation"},
                          {"code", "INPS"},
                          {"libelle", "Cotisations sociales"},
                          {"base", salaire + primes},
                          {"taux_salarial", "3.6"},
                          {"montant_salarial", retenue_salariale(salaire + primes)},
                          {"taux_patronal", soumis ? "16.4" : "0"},
                          {"montant_patronal", soumis ? cotisation_patronale(salaire + primes) : 0}});
    return lignes;
}

// Whether a pay bears the employer's contributions: always for the staff (`personnel`), for a
// teacher only when his row says so.
inline bool soumis_aux_cotisations(std::string_view source, const Json& ligne) {
    return source == "personnel" || valeurs::champ(ligne, "soumis_aux_cotisations") == true;
}

// The API revision the instance declares (`--revision`, else its own).
int revision(const Services& s);

}  // namespace instance::bureau
