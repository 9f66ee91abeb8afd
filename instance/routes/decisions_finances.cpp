/*
 * Registers the money rules in the map the caller passes, each under its catalogue address. Status
 * changes go through passer, whose true result gates the side effects (stock, the enrolment's paid
 * total, the journal, dates), so a replay answers the row without repeating them. Reversing an
 * entry relies on a flag of its own for the same purpose. Payslip generation has no row to work on
 * and takes everything from the body and the account's perimeter.
 */
#include "routes/decisions_interne.h"

#include "donnees/metier.h"

#include "donnees/lignes.h"
#include "serveur/routeur.h"
#include "socle/valeurs.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace instance {

namespace interne {

void regles_finances(std::map<std::string, Regle>& r) {
    r["/ressources/ventes/{id}/annuler/"] = [](Contexte& c) {
        const bool change = passer(c, "statut", "annulee", {"payee", nullptr}, "");
        if (change)
            if (auto p = c.s.lignes.lire("produits", texte(*c.ligne, "produit"))) {
                // Both numbers must read as whole, otherwise the product is left as it is while
                // the sale stays cancelled. A stock of 12 and a sale of 3 give 15.
                const auto stock = entier(cle(*p, "stock_actuel"));
                const auto quantite = entier(cle(*c.ligne, "quantite"));
                if (stock && quantite) {
                    (*p)["stock_actuel"] = *stock + *quantite;
                    ecrire(c.s, "produits", std::move(*p));
                }
            }
        return la_ligne(c, change);
    };

    r["/ressources/encaissements/{id}/annuler/"] = [](Contexte& c) {
        // A settled payment ("paye") is cancelled; one paid back stays as it is.
        const bool change =
            passer(c, "statut", "annule", {"paye", nullptr}, "Ce versement a été remboursé : il ne s'annule plus.");
        if (change) {
            (*c.ligne)["annule_le"] = aujourdhui(c);
            if (auto i = c.s.lignes.lire("inscriptions", texte(*c.ligne, "inscription"))) {
                // An unreadable amount counts as zero and the total never drops under zero: 50000
                // paid less a payment of 20000 leaves 30000, while 10000 less 20000 leaves 0.
                const long long paye = entier(cle(*i, "montant_paye")).value_or(0);
                (*i)["montant_paye"] = std::max(0LL, paye - entier(cle(*c.ligne, "montant")).value_or(0));
                ecrire(c.s, "inscriptions", std::move(*i));
            }
            metier::passer_au_journal(c.s, *c.ligne, true, c.s.resolveur());
        }
        return la_ligne(c, change);
    };

    r["/ressources/ecritures/{id}/valider/"] = [](Contexte& c) {
        if (cle(*c.ligne, "statut") != "validee") {
            // In cents: the journal's amounts travel as decimal texts ("1500.50").
            const auto centimes = [](const Json& v) {
                // Rounded rather than cut, because 1.15 times 100 gives slightly less than 115 in
                // binary. An unreadable amount counts as zero.
                return static_cast<long long>(std::llround(valeurs::reel(v).value_or(0.0) * 100.0));
            };
            long long debit = 0, credit = 0;
            for (const Json& l : cle(*c.ligne, "lignes").is_array() ? cle(*c.ligne, "lignes") : Json::array()) {
                debit += centimes(cle(l, "debit"));
                credit += centimes(cle(l, "credit"));
            }
            debit /= 100;
            credit /= 100;
            if (debit != credit)
                throw refus::simple(409, "Cette écriture n'est pas équilibrée (débit " + std::to_string(debit) +
                                             ", crédit " + std::to_string(credit) + ") : elle ne se valide pas.");
        }
        const bool change = passer(c, "statut", "validee", {"brouillard", "brouillon", nullptr}, "");
        if (change) (*c.ligne)["validee_le"] = aujourdhui(c);
        return la_ligne(c, change);
    };
    r["/ressources/ecritures/{id}/contre-passer/"] = [](Contexte& c) {
        Json& e = *c.ligne;
        // The flag set at the end marks a replay; without this return a second call would write
        // another reversal.
        if (cle(e, "contre_passee") == true) return e;
        if (cle(e, "statut") != "validee")
            throw refus::simple(409,
                                "Seule une écriture validée se contre-passe : un brouillon se corrige ou se supprime.");
        Json lignes = Json::array();
        for (const Json& l : cle(e, "lignes").is_array() ? cle(e, "lignes") : Json::array()) {
            // The whole line is copied first so its other keys survive. Both sides are then read
            // from the untouched original: a debit of 1500 and a credit of 0 become 0 and 1500.
            Json inverse = l;
            inverse["debit"] = cle(l, "credit");
            inverse["credit"] = cle(l, "debit");
            lignes.push_back(std::move(inverse));
        }
        // Made ahead of the write because the original must carry the same identifier in
        // contre_passation, while the reversal points back through contre_passe. The reversal is
        // dated today and is already validated.
        const std::string inverse_id = nouvel_identifiant();
        ecrire(c.s, "ecritures",
               Json{{"id", inverse_id},
                    {"date", aujourdhui(c)},
                    {"numero_piece", texte(e, "numero_piece") + "-CP"},
                    {"journal", cle(e, "journal")},
                    {"libelle", "Contre-passation : " + texte(e, "libelle")},
                    {"reference", cle(e, "reference")},
                    {"lignes", lignes},
                    {"statut", "validee"},
                    {"automatique", true},
                    {"contre_passe", texte(e, "id")},
                    {"saisi_par_nom", c.compte.identifiant},
                    {"annee_scolaire", cle(e, "annee_scolaire")},
                    {"ecole", cle(e, "ecole")}});
        e["contre_passee"] = true;
        e["contre_passation"] = inverse_id;
        return la_ligne(c, true);
    };

    r["/ressources/fiches-paie/generer/"] = [](Contexte& c) {
        Json champs = Json::object();
        const std::optional<long long> mois = entier(cle(c.corps, "mois"));
        const std::optional<long long> annee = entier(cle(c.corps, "annee"));
        // Both fields are tested before refusing, so one answer can name two errors; past the
        // refusal both optionals hold a value and can be dereferenced.
        if (!mois || *mois < 1 || *mois > 12) champs["mois"] = liste("Un mois de 1 à 12 est attendu.");
        if (!annee || *annee < 2000 || *annee > 2100) champs["annee"] = liste("Une année de 2000 à 2100 est attendue.");
        refuser_les_champs(champs);
        // The school the gesture names (the one the workstation looks at), else every school of
        // the account's perimeter.
        const std::string voulue = texte(c.corps, "ecole");
        if (!voulue.empty() && !c.compte.dans_le_perimetre(voulue))
            throw refus::simple(403, "Cette école n'est pas dans votre périmètre.");
        std::vector<std::string> ecoles;
        for (const Json& e : c.s.lignes.toutes("ecoles"))
            if (c.compte.dans_le_perimetre(texte(e, "id")) && (voulue.empty() || voulue == texte(e, "id")))
                ecoles.push_back(texte(e, "id"));
        // Slips already there for a person and month are not made again, so the answer covers only
        // the new ones: a second run with no new staff gives generees 0.
        const std::vector<Json> fiches = fiches_du_mois(c.s, ecoles, *mois, *annee, "brouillon");
        return Json{{"fiches", fiches}, {"generees", static_cast<long long>(fiches.size())}};
    };
    r["/ressources/fiches-paie/{id}/payer/"] = [](Contexte& c) {
        // A draft can be paid without being validated first. The pay date is written on the change
        // alone, so a replay keeps the first one.
        const bool change = passer(c, "statut", "payee", {"brouillon", "validee", nullptr}, "");
        if (change) (*c.ligne)["payee_le"] = aujourdhui(c);
        return la_ligne(c, change);
    };

    r["/ressources/transactions-wave/{id}/confirmer/"] = [](Contexte& c) {
        // Waiting is the only accepted start, so confirming and rejecting exclude each other: a
        // row at echouee gets the 409 here, and one at reussie gets it in the rule below.
        return la_ligne(c, passer(c, "statut", "reussie", {"en_attente"},
                                  "Cette transaction a été rejetée : elle ne se confirme plus."));
    };
    r["/ressources/transactions-wave/{id}/rejeter/"] = [](Contexte& c) {
        const bool change = passer(c, "statut", "echouee", {"en_attente"},
                                   "Cette transaction est confirmée : elle ne se rejette plus.");
        if (change) (*c.ligne)["motif_rejet"] = texte(c.corps, "motif");
        return la_ligne(c, change);
    };
}

}  // namespace interne

}  // namespace instance
