// The seed of the year's money beside the journal: vouchers, sales of services and payslips.
#include "donnees/bureau.h"
#include "donnees/graines_interne.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace instance::graines::interne {

// For each school and year: the vouchers of its expenses (those the journal books) and of a
// few other receipts, its monthly sales of services, and the payslips of its staff paid by
// the month for each month gone but the last (which the seed of the decisions makes).
void Graine::pieces_ventes_et_paies() {
    // The same seed mixed with a constant gives a stream separate from the shared one, so a draw
    // added here leaves the rows of the other steps unchanged.
    Alea b(o.graine.value_or(20260101) ^ 0x6269616e73ULL);
    std::map<std::string, std::string> categories;  // name -> id
    // Vouchers carry a category name while rows need its identifier; should two categories share a
    // name, the last one read wins.
    for (const Json& c : s.lignes.toutes("categories-depense")) categories[c.value("nom", "")] = c.value("id", "");
    const std::string mois_courant = aujourdhui.substr(0, 7);
    // January goes back to December of the year before: in January 2026, `mois_dernier` is
    // "2025-12".
    const int avant = mois == 1 ? 12 : mois - 1;
    const std::string mois_dernier = std::to_string(mois == 1 ? an - 1 : an) + "-" + deux(avant);
    for (int e = 0; e < static_cast<int>(ecoles.size()); ++e) {
        // `k` is 0 for last year and 1 for the running one, and `debut` is the calendar year each
        // began in: with `Y` at 2025, 2024 then 2025. December falls in `debut`, March in the year
        // after.
        for (int k = 0; k < 2; ++k) {
            const int debut = Y - 1 + k;
            // Other receipts: the end-of-year fair, and the hall let for an exam.
            noter(e, k, date(debut, 12, 18), "Kermesse de fin d'année", 250000 + 25000LL * b.entre(0, 6), "", "especes",
                  "", true);
            noter(e, k, date(debut + 1, 3, 9), "Location de la salle pour un examen", 150000, "", "virement",
                  "Convention du " + date(debut + 1, 2, 20), true);
        }
    }
    for (const Piece& p : pieces) {
        const Ecole& ec = ecoles[p.ecole];
        // `annee` in a voucher follows the same convention as `k` above: 0 for last year, anything
        // else for the running one.
        const Annee& an_ = p.annee == 0 ? ec.precedente : ec.courante;
        Json ligne{
            {"id", b.uuid()},           {"date", p.date},           {"type_piece", p.recette ? "recette" : "depense"},
            {"libelle", p.libelle},     {"montant", p.montant},     {"mode_paiement", p.mode},
            {"reference", p.reference}, {"annee_scolaire", an_.id}, {"ecole", ec.id}};
        // A voucher whose category name is unknown is still written, without the `categorie` key.
        if (const auto c = categories.find(p.categorie); c != categories.end()) ligne["categorie"] = c->second;
        sem.poser("pieces-comptables", std::move(ligne));
    }

    // Sales of the services, one line per service and month: canteen and transport
    // subscriptions, uniforms at the start of the year.
    std::map<std::pair<std::string, std::string>, std::pair<std::string, long long>> produits;  // (school, name)
    // The key joins school and name because each school has its own product rows, with their own
    // identifier and price.
    for (const Json& p : s.lignes.toutes("produits"))
        produits[{p.value("ecole", ""), p.value("nom", "")}] = {p.value("id", ""), p.value("prix_vente", 0LL)};
    for (int e = 0; e < static_cast<int>(ecoles.size()); ++e) {
        const Ecole& ec = ecoles[e];
        for (int k = 0; k < 2; ++k) {
            const Annee& an_ = k == 0 ? ec.precedente : ec.courante;
            long long effectif = 0;
            // Sales are scaled on the pupils of the year concerned, hence the classes of that same
            // year.
            for (const Classe& c : k == 0 ? ec.classes_precedentes : ec.classes) effectif += c.effectif;
            const int debut = Y - 1 + k;
            for (int m = 0; m < 9; ++m) {
                // Runs from October to June: m = 0 gives 10, m = 2 gives 12, m = 3 gives 1 and m =
                // 8 gives 6. The months from January on belong to the calendar year after `debut`.
                const int mm = (10 + m - 1) % 12 + 1;
                const int aa = mm >= 10 ? debut : debut + 1;
                const std::string jour = date(aa, mm, 5);
                // A month's sales are dated the 5th, so the current month appears only from that
                // day on.
                if (jour > aujourdhui) continue;
                struct Service {
                    const char* nom;
                    long long quantite;
                };
                // Quantities are a percentage of the pupils, in whole numbers: 120 pupils at 10 %
                // give 12 canteen subscriptions. In a tiny school the division can reach 0 (5
                // pupils at 8 %), and the floor of 1 keeps the line from being empty.
                std::vector<Service> services = {{"Cantine (mois)", std::max(1LL, effectif * b.entre(8, 14) / 100)},
                                                 {"Transport (mois)", std::max(1LL, effectif * b.entre(5, 9) / 100)}};
                if (mm == 10) services.push_back({"Tenue scolaire", std::max(1LL, effectif * b.entre(20, 30) / 100)});
                for (const Service& sv : services) {
                    // The service names above must be spelled as the school's products are; a
                    // service that the school does not sell is skipped.
                    const auto p = produits.find({ec.id, sv.nom});
                    if (p == produits.end()) continue;
                    sem.poser("ventes", Json{{"id", b.uuid()},
                                             {"produit", p->second.first},
                                             {"acheteur_nom", std::string("Familles — ") + MOIS_NOMS[mm - 1] + " " +
                                                                  std::to_string(aa)},
                                             {"quantite", sv.quantite},
                                             {"prix_unitaire", p->second.second},
                                             {"montant_total", sv.quantite * p->second.second},
                                             {"mode_paiement", "especes"},
                                             {"notes", "Abonnements et ventes du mois"},
                                             {"date_vente", jour},
                                             {"statut", "payee"},
                                             {"annee_scolaire", an_.id},
                                             {"ecole", ec.id}});
                }
            }
        }
    }

    // The payslips: each teacher with a monthly salary and each member of the office staff.
    struct Paye {
        // What a payslip needs of a person, whether teacher or office staff; `soumis` tells if the
        // employer's contribution applies, settled once per person.
        std::string id, nom, type;
        long long salaire;
        bool soumis;
    };
    std::map<std::string, std::vector<Paye>> payes;  // school -> staff
    // A teacher without a monthly salary, or with 0, gets no payslip here.
    for (const Json& t : s.lignes.toutes("enseignants"))
        if (t.value("salaire_mensuel", 0LL) > 0)
            payes[t.value("ecole", "")].push_back({t.value("id", ""), t.value("prenom", "") + " " + t.value("nom", ""),
                                                   "enseignant", t.value("salaire_mensuel", 0LL),
                                                   bureau::soumis_aux_cotisations("enseignants", t)});
    for (const Json& p : s.lignes.toutes("personnel"))
        if (p.value("salaire_mensuel", 0LL) > 0)
            payes[p.value("ecole", "")].push_back({p.value("id", ""), p.value("prenom", "") + " " + p.value("nom", ""),
                                                   "personnel", p.value("salaire_mensuel", 0LL),
                                                   bureau::soumis_aux_cotisations("personnel", p)});
    // Both years use the same staff list, so last year's payslips carry the people and salaries
    // the base holds now.
    for (const Ecole& ec : ecoles)
        for (int k = 0; k < 2; ++k) {
            const Annee& an_ = k == 0 ? ec.precedente : ec.courante;
            const int debut = Y - 1 + k;
            for (int m = 0; m < 9; ++m) {
                const int mm = (10 + m - 1) % 12 + 1;
                const int aa = mm >= 10 ? debut : debut + 1;
                const std::string cle = std::to_string(aa) + "-" + deux(mm);
                // Months compare as text: in March 2026 `mois_dernier` is "2026-02", so the last
                // payslip made here is that of January.
                if (cle >= mois_dernier || cle >= mois_courant) continue;
                // A school without salaried staff gets an empty list from operator[], and the loop
                // does nothing.
                for (const Paye& p : payes[ec.id]) {
                    // The bonus is paid in June only, and counts in the base of the employer's
                    // contribution below.
                    const long long primes = mm == 6 ? 15000 : 0;
                    // This `m` hides the month counter of the loop; within this block the month is
                    // `mm`.
                    const bulletin_paie::Montants m =
                        bulletin_paie::calculer(p.salaire, primes, 0, bulletin_paie::TAUX_SALARIE);
                    // The employer's contribution is stored under two keys with one formula, on
                    // salary plus bonus, and is 0 for a person not subject to it. A change to one
                    // must be made to the other.
                    sem.poser("fiches-paie", Json{{"id", b.uuid()},
                                                  {"beneficiaire", p.id},
                                                  {"beneficiaire_type", p.type},
                                                  {"beneficiaire_nom", p.nom},
                                                  {"mois", mm},
                                                  {"annee", aa},
                                                  {"montant_brut", m.brut},
                                                  {"primes", primes},
                                                  {"retenues", m.retenues},
                                                  {"montant_net", m.net},
                                                  {"charges_patronales",
                                                   p.soumis ? bureau::cotisation_patronale(p.salaire + primes) : 0},
                                                  {"montant_cotisation_patronale",
                                                   p.soumis ? bureau::cotisation_patronale(p.salaire + primes) : 0},
                                                  {"lignes", bureau::lignes_de_salaire(p.salaire, primes, p.soumis)},
                                                  {"statut", "payee"},
                                                  {"annee_scolaire", an_.id},
                                                  {"ecole", ec.id}});
                }
            }
        }
}

}  // namespace instance::graines::interne
