// The seed of the journal: the chart of accounts, the journals and the entries of both years.
#include "donnees/graines_interne.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace instance::graines::interne {

// Keeps a supporting piece for school `e` and year `k`, unless its day is still to come. Days are
// `YYYY-MM-DD` texts, so comparing the texts compares the dates. The piece does not depend on the
// journal entry made beside it: an expense whose entry is a draft is noted like the others.
void Graine::noter(int e, int k, const std::string& jour, const std::string& libelle, long long montant,
                   const std::string& categorie, const std::string& mode, const std::string& reference, bool recette) {
    if (jour <= aujourdhui) pieces.push_back({e, k, jour, libelle, montant, categorie, mode, reference, recette});
}

// Amounts here are whole numbers, and the two decimals are only added to the text: 18000000
// becomes "18000000.00".
std::string Graine::montant(long long n) { return std::to_string(n) + ".00"; }

// The chart of accounts (classes 1 to 8, with their headings), the journals, and for each
// school and year the entries of its payments, its monthly expenses and its payroll, the
// bank deposits of the cash, and the closing entries of the past year; a few are drafts.
// Drawn from a generator of its own, so that the rest of the seed stays as it was.
void Graine::journal_comptable() {
    // The order of the draws is part of the result. Identifiers and amounts come from the same
    // sequence, so an account, a journal or a draw added in the middle changes what is drawn after
    // it.
    Alea b(o.graine.value_or(20260101) ^ 0x6a6f75726e616cULL);
    struct Plan {
        const char* numero;
        const char* intitule;
        const char* type;
        bool actif;
    };
    static const Plan PLAN[] = {
        {"1", "Comptes de ressources durables", "passif", true},
        {"10", "Capital", "passif", true},
        {"101", "Capital social", "passif", true},
        {"121", "Report à nouveau créditeur", "passif", true},
        {"2", "Comptes d'actif immobilisé", "actif", true},
        {"244", "Matériel et mobilier", "actif", true},
        {"245", "Matériel de transport", "actif", true},
        {"2844", "Amortissements du matériel et mobilier", "passif", true},
        {"3", "Comptes de stocks", "actif", true},
        {"335", "Fournitures scolaires en stock", "actif", true},
        {"4", "Comptes de tiers", "passif", true},
        {"401", "Fournisseurs", "passif", true},
        {"411", "Clients", "actif", true},
        {"4111", "Élèves et familles", "actif", true},
        {"422", "Personnel, rémunérations dues", "passif", true},
        {"431", "Sécurité sociale (INPS)", "passif", true},
        {"4711", "Débiteurs divers (ancien)", "actif", false},
        {"5", "Comptes de trésorerie", "actif", true},
        {"521", "Banque", "actif", true},
        {"552", "Monnaie électronique (Wave, Orange Money)", "actif", true},
        {"571", "Caisse", "actif", true},
        {"6", "Comptes de charges", "charge", true},
        {"6033", "Variation des stocks de fournitures", "charge", true},
        {"604", "Achats de fournitures scolaires", "charge", true},
        {"605", "Eau et électricité", "charge", true},
        {"624", "Entretien et réparations", "charge", true},
        {"661", "Rémunérations du personnel", "charge", true},
        {"681", "Dotations aux amortissements", "charge", true},
        {"7", "Comptes de produits", "produit", true},
        {"7061", "Frais de scolarité", "produit", true},
        {"7062", "Frais d'inscription", "produit", true},
        {"8", "Autres charges et produits", "charge", true},
        {"812", "Valeurs comptables des cessions", "charge", true},
        {"822", "Produits des cessions d'immobilisations", "produit", true},
    };
    static const std::map<std::string, std::string> TYPES = {
        {"actif", "Actif"}, {"passif", "Passif"}, {"charge", "Charge"}, {"produit", "Produit"}};
    std::map<std::string, std::pair<std::string, std::string>> comptes;  // numero -> (id, intitule)
    for (const Plan& c : PLAN) {
        const std::string numero = c.numero;
        // An entry may be posted to an active account of at least three digits: "101" qualifies,
        // the heading "10" is too short, and "4711" is refused because it is inactive.
        const bool imputable = c.actif && numero.size() >= 3 && numero[0] >= '1' && numero[0] <= '8';
        const std::string id = b.uuid();
        sem.poser("comptes-comptables", Json{{"id", id},
                                             {"numero", numero},
                                             {"intitule", c.intitule},
                                             {"intitule_officiel", c.intitule},
                                             {"type_compte", c.type},
                                             {"type_libelle", TYPES.at(c.type)},
                                             {"niveau", static_cast<int>(numero.size())},
                                             {"imputable", imputable},
                                             {"is_active", c.actif}});
        // Entries name their accounts by number and find the identifier here. The lookups use
        // `at`, which throws on a number missing from the plan, so a new entry needs its account
        // in `PLAN` first.
        comptes[numero] = {id, c.intitule};
    }
    struct Jnl {
        const char* code;
        const char* intitule;
        const char* type;
        const char* compte;
        bool actif;
    };
    static const Jnl JOURNAUX[] = {
        {"AC", "Achats", "achats", "", true},
        {"BQ", "Banque", "tresorerie", "521", true},
        {"CA", "Caisse", "tresorerie", "571", true},
        {"MM", "Mobile money", "tresorerie", "552", true},
        {"OD", "Opérations diverses", "od", "", true},
        {"PA", "Paie", "paie", "", true},
        {"VT", "Ventes et scolarité", "ventes", "", true},
        {"CX", "Ancienne caisse", "tresorerie", "571", false},
    };
    std::map<std::string, std::string> journaux;  // code -> id
    for (const Jnl& j : JOURNAUX) {
        Json ligne{{"id", b.uuid()},
                   {"code", j.code},
                   {"intitule", j.intitule},
                   {"type_journal", j.type},
                   {"is_active", j.actif}};
        // The key `compte` is written only for a journal tied to an account, and the accounts must
        // already be posed for their identifiers to be found.
        if (*j.compte) ligne["compte"] = comptes.at(j.compte).first;
        journaux[j.code] = sem.poser("journaux", std::move(ligne))["id"].get<std::string>();
    }

    // Declared outside the loop over the schools, so the ranks run on from one school to the next
    // and two schools never share a voucher number.
    std::map<std::string, int> rangs;         // voucher prefix -> last rank
    std::map<std::string, long long> soldes;  // posted debit - credit per account, the closed year
    int minute = 0;
    // Posts one entry for school `e` and year `k`, or leaves it out when its day is still to come
    // or fewer than two of its lines carry an amount. An entry left out takes no rank, no minute
    // and no identifier, so the day of the seed also influences the amounts drawn later. The
    // caller supplies balanced movements: debits and credits are not compared here.
    const auto passer = [&](int e, int k, const std::string& code, const std::string& jour, const std::string& libelle,
                            const std::vector<Mouvement>& mouvements, bool brouillard = false,
                            const std::string& reference = {}) {
        if (jour > aujourdhui) return;
        const Ecole& ec = ecoles[e];
        Json lignes = Json::array();
        for (const Mouvement& m : mouvements) {
            // Callers may pass lines worth nothing. A day with monthly fees but no enrolment fee
            // passes 0 for "7062", and that line is left out.
            if (m.debit == 0 && m.credit == 0) continue;
            const auto& [id, intitule] = comptes.at(m.numero);
            lignes.push_back(Json{{"compte", id},
                                  {"compte_numero", m.numero},
                                  {"compte_intitule", intitule},
                                  {"libelle", m.libelle},
                                  {"debit", montant(m.debit)},
                                  {"credit", montant(m.credit)}});
        }
        // A transfer of 0 loses both its lines just above and ends here, which is why callers need
        // not test their amounts first.
        if (lignes.size() < 2) return;
        // Only posted entries of the past year feed the balances that the next year takes over.
        // Drafts stay out, as do entries of the running year, the carry-over itself among them.
        if (!brouillard && k == 0)
            for (const Mouvement& m : mouvements) soldes[m.numero] += m.debit - m.credit;
        std::string piece;
        if (!brouillard) {
            // The rank restarts for each journal and calendar year, not for each school year: the
            // first bank entry dated in 2025 is "BQ-2025-00001". Ranks follow the order of the
            // calls, whatever the days of the entries. A draft keeps an empty number and uses no
            // rank.
            const std::string prefixe = code + "-" + jour.substr(0, 4) + "-";
            std::string n = std::to_string(++rangs[prefixe]);
            while (n.size() < 5) n.insert(n.begin(), '0');
            piece = prefixe + n;
        }
        // Spreads the creation times from 08:00 to 17:59, one minute per entry, then starts again
        // at 08:00. Entry 125 gives 125 / 60 = 2 and 125 % 60 = 5, so 10:05.
        ++minute;
        sem.poser("ecritures",
                  Json{{"id", b.uuid()},
                       {"journal", journaux.at(code)},
                       {"date", jour},
                       {"libelle", libelle},
                       {"reference", reference},
                       {"numero_piece", piece},
                       {"statut", brouillard ? "brouillard" : "validee"},
                       {"created_at", jour + "T" + deux(8 + minute / 60 % 10) + ":" + deux(minute % 60) + ":00Z"},
                       {"automatique", true},
                       {"saisi_par_nom", ""},
                       {"lignes", std::move(lignes)},
                       {"annee_scolaire", k == 0 ? ec.precedente.id : ec.courante.id},
                       {"ecole", ec.id}});
    };

    for (int e = 0; e < static_cast<int>(ecoles.size()); ++e) {
        const Ecole& ec = ecoles[e];
        // The monthly payroll, the same for both years: with 10 teachers, 10 × 165000 + 2 × 125000
        // = 1900000.
        const long long masse = static_cast<long long>(ec.enseignants.size()) * 165000 + 2 * 125000;
        // The balances belong to one school. Without this, the next school would carry over the
        // sums of the one before.
        soldes.clear();
        // The past year has to come first, because the opening entry of the running year is made
        // from the balances it leaves in `soldes`.
        for (int k = 0; k < 2; ++k) {
            const Annee& an_ = k == 0 ? ec.precedente : ec.courante;
            const int debut = Y - 1 + k;
            if (k == 0) {
                // Both sides come to 22000000: 18000000 + 2500000 + 1500000 in debit, 12000000 +
                // 10000000 in credit. An amount changed here needs its counterpart changed too.
                passer(e, k, "OD", an_.debut, "Apport initial et report à nouveau",
                       {{"521", "Apport en banque", 18000000, 0},
                        {"245", "Minibus de ramassage", 2500000, 0},
                        {"244", "Mobilier des classes", 1500000, 0},
                        {"101", "Capital social", 0, 12000000},
                        {"121", "Report à nouveau", 0, 10000000}});
            } else {
                // The balances of the closed year carried over: the balance-sheet accounts
                // as they stood, the year's result into the carried-forward account.
                std::vector<Mouvement> reprise;
                long long resultat = 0;
                for (const auto& [numero, net] : soldes) {
                    // Classes 6 to 8 are not carried over account by account; their net goes into
                    // the result. Balances are debit less credit, so a profit is a negative
                    // `resultat`.
                    if (numero[0] >= '6') {
                        resultat += net;
                    } else if (numero != "121") {
                        reprise.push_back({numero, "Solde repris", std::max(net, 0LL), std::max(-net, 0LL)});
                    }
                }
                // With "121" at -10000000 and a result of -3000000, `report` is -13000000 and is
                // written as a credit of 13000000. The posted entries balance, so all the balances
                // add up to zero and the carry-over balances as well.
                const long long report = soldes["121"] + resultat;
                reprise.push_back({"121", "Report à nouveau", std::max(report, 0LL), std::max(-report, 0LL)});
                passer(e, k, "OD", an_.debut, "Reprise des soldes de l'exercice " + ec.precedente.libelle, reprise);
            }
            // The payments of the year, one entry per day and means of payment.
            std::map<std::pair<std::string, std::string>, std::pair<long long, long long>> jours;
            std::map<int, std::pair<long long, long long>> par_mois;  // month key -> (cash, mobile)
            for (const Recette& r : recettes) {
                if (r.ecole != e || r.annee != k) continue;
                // Any means of payment other than cash is counted as mobile money, and so reaches
                // account "552" and the journal "MM".
                const std::string moyen = r.mode == "especes" ? "especes" : "mobile";
                auto& [scolarite, inscription] = jours[{r.date, moyen}];
                (r.type == "inscription" ? inscription : scolarite) += r.montant;
                // A month becomes one number that can be compared across years: September 2025 is
                // 2025 × 12 + 9 = 24309.
                const int cle = std::stoi(r.date.substr(0, 4)) * 12 + std::stoi(r.date.substr(5, 2));
                (moyen == "especes" ? par_mois[cle].first : par_mois[cle].second) += r.montant;
            }
            for (const auto& [cle, sommes] : jours) {
                const auto& [jour, moyen] = cle;
                const bool especes = moyen == "especes";
                const std::string tresorerie = especes ? "571" : "552";
                passer(e, k, especes ? "CA" : "MM", jour,
                       std::string("Encaissements du ") + jour.substr(8, 2) + "/" + jour.substr(5, 2) +
                           (especes ? " — espèces" : " — Wave et Orange Money"),
                       {{tresorerie, "Versements des familles", sommes.first + sommes.second, 0},
                        {"7061", "Mensualités", 0, sommes.first},
                        {"7062", "Inscriptions", 0, sommes.second}});
            }
            // What was paid before the year opened (enrolment fees of September) is banked
            // before it opens too.
            for (const auto& [cle, sommes] : par_mois) {
                // October and the months after it are banked in the monthly loop further down;
                // only earlier months are handled here, and their cash never enters `caisse`.
                if (cle >= debut * 12 + 10) continue;
                // The 1 taken off before dividing keeps December in its own year: 24312 gives
                // 24311 / 12 = 2025 and 24311 % 12 + 1 = 12, where 24312 / 12 would give 2026.
                const int aa = (cle - 1) / 12, mm = (cle - 1) % 12 + 1;
                passer(e, k, "BQ", date(aa, mm, 30), "Versement en banque des inscriptions",
                       {{"521", "Remise", sommes.first + sommes.second, 0},
                        {"571", "Espèces", 0, sommes.first},
                        {"552", "Wave et Orange Money", 0, sommes.second}});
            }
            // Month by month, October to June: expenses, payroll, deposits.
            long long caisse = 0;
            for (int m = 0; m < 9; ++m) {
                // `m` runs from 0 to 8 and gives October (10) to December, then January (m = 3: 12
                // % 12 + 1 = 1) to June (6). The months from January on fall in the calendar year
                // after `debut`.
                const int mm = (10 + m - 1) % 12 + 1;
                const int aa = mm >= 10 ? debut : debut + 1;
                const std::string nom_mois = MOIS_NOMS[mm - 1];
                // True for the latest month of the running year whose 28th has come. On 10
                // February 2026 that is January, since 28 February is still ahead. June has no
                // following month in the loop, so it stays the last one. The electricity invoice
                // of that month and its payment are left as drafts.
                const bool dernier_mois = k == 1 && date(aa, mm, 28) <= aujourdhui &&
                                          (mm == 6 || date(mm == 12 ? aa + 1 : aa, mm % 12 + 1, 28) > aujourdhui);
                const long long courant = 90000 + 5000LL * b.entre(0, 12);
                passer(e, k, "AC", date(aa, mm, 12), "Facture EDM — " + nom_mois,
                       {{"605", "Électricité et eau", courant, 0}, {"401", "EDM", 0, courant}}, dernier_mois,
                       "EDM-" + std::to_string(aa) + deux(mm));
                noter(e, k, date(aa, mm, 12), "Facture EDM — " + nom_mois, courant, "Électricité et eau", "virement",
                      "EDM-" + std::to_string(aa) + deux(mm));
                passer(e, k, "BQ", date(aa, mm, 20), "Règlement EDM — " + nom_mois,
                       {{"401", "EDM", courant, 0}, {"521", "Virement", 0, courant}}, dernier_mois);
                // Small purchases are paid from the till while it holds enough, else by cheque.
                const int cle = aa * 12 + mm;
                caisse += par_mois[cle].first;
                const auto payer = [&](const std::string& jour, const std::string& libelle, const char* charge,
                                       const std::string& quoi, const std::string& qui, long long somme) {
                    // The till is lowered at once, so a second purchase in the same month sees
                    // what the first one left. The choice made here sets the journal, the account
                    // credited and the means written on the piece together.
                    const bool especes = caisse >= somme;
                    if (especes) caisse -= somme;
                    passer(e, k, especes ? "CA" : "BQ", jour, libelle,
                           {{charge, quoi, somme, 0}, {especes ? "571" : "521", qui, 0, somme}});
                    noter(e, k, jour, libelle, somme,
                          std::string(charge) == "604" ? "Fournitures" : "Entretien et réparations",
                          especes ? "especes" : "cheque", qui);
                };
                if (mm == 10 || mm == 1)
                    payer(date(aa, mm, 6), "Fournitures scolaires — " + nom_mois, "604", "Cahiers, craie, papier",
                          "Librairie Jamana", 350000 + 25000LL * b.entre(0, 8));
                if (b.chance(0.35))
                    payer(date(aa, mm, 17), "Entretien des locaux — " + nom_mois, "624", "Réparations", "Artisan",
                          40000 + 10000LL * b.entre(0, 10));
                // The division drops any fraction, and the net is found by subtraction, so the
                // entry balances whatever the rounding. A payroll of 1900000 gives 152000 withheld
                // and 1748000 to pay.
                const long long inps = masse * 8 / 100;
                passer(e, k, "PA", date(aa, mm, 26), "Salaires de " + nom_mois,
                       {{"661", "Bulletins de paie", masse, 0},
                        {"422", "Nets à payer", 0, masse - inps},
                        {"431", "Retenues INPS", 0, inps}});
                passer(e, k, "BQ", date(aa, mm, 28), "Virement des salaires de " + nom_mois,
                       {{"422", "Nets à payer", masse - inps, 0}, {"521", "Virement", 0, masse - inps}});
                // The cash of the month goes to the bank but a float of 150 000.
                const long long especes = std::max(0LL, caisse - 150000);
                // With 400000 in the till, 250000 goes to the bank and 150000 opens the next
                // month. A till at or below the float deposits 0, and `passer` drops that entry.
                caisse -= especes;
                // A tenth of the month's mobile money stays on account "552": of 500000 received,
                // 450000 is transferred.
                const long long mobile = par_mois[cle].second * 9 / 10;
                passer(e, k, "BQ", date(aa, mm, 27), "Versement en banque de la caisse — " + nom_mois,
                       {{"521", "Remise d'espèces", especes, 0}, {"571", "Caisse", 0, especes}});
                passer(e, k, "BQ", date(aa, mm, 27), "Transfert du mobile money — " + nom_mois,
                       {{"521", "Transfert", mobile, 0}, {"552", "Wave et Orange Money", 0, mobile}});
            }
            // Closing of the year, or what waits for it.
            // of the running year, drafts of today that the accountant has yet to review.
            const bool close = k == 0;
            // For the past year these entries are posted on its last day and enter `soldes`, so
            // the carry-over includes them. For the running year they are dated today and, as
            // drafts, have neither number nor effect on the balances.
            const std::string jour_cloture = close ? an_.fin : aujourdhui;
            passer(e, k, "OD", jour_cloture, "Dotation aux amortissements de l'exercice",
                   {{"681", "Dotation", 600000, 0}, {"2844", "Amortissements", 0, 600000}}, !close);
            passer(e, k, "OD", jour_cloture, "Stock de fournitures en fin d'exercice",
                   {{"335", "Inventaire", 120000, 0}, {"6033", "Variation des stocks", 0, 120000}}, !close);
            if (k == 0) {
                noter(e, k, date(debut + 1, 3, 14), "Cession de l'ancien minibus", 1200000, "", "virement",
                      "Acte de cession", true);
                // One entry holds both halves of the sale, each balanced on its own: 1200000
                // received against the proceeds, and 900000 of book value against the vehicle
                // account.
                passer(e, k, "OD", date(debut + 1, 3, 14), "Cession de l'ancien minibus",
                       {{"521", "Prix de cession", 1200000, 0},
                        {"822", "Produit de cession", 0, 1200000},
                        {"812", "Valeur comptable", 900000, 0},
                        {"245", "Sortie du minibus", 0, 900000}});
                passer(e, k, "OD", date(debut + 1, 2, 3), "Achat de tables-bancs",
                       {{"244", "Tables-bancs", 750000, 0}, {"521", "Chèque", 0, 750000}});
            }
        }
    }
}

}  // namespace instance::graines::interne
