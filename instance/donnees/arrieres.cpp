/*
 * Weighs what an enrolment owes against its settled payments, as one balance or instalment by
 * instalment. For the balance, a pupil's validated enrolments are paired with their years and
 * those with a debt or credit kept; the payment to give back is picked from such a result. For the
 * schedule, payments are grouped by what they name, then spread over the dated instalments. A
 * payment counts only while its status is "paye".
 */
#include "donnees/arrieres.h"

#include "donnees/bureau.h"
#include "donnees/lignes.h"
#include "regles/sejour.h"

#include <QDate>

namespace instance::arrieres {

using bureau::champ;
using bureau::entier;
using bureau::MOIS_COURTS;
using bureau::texte;

// Two payments of 5000 naming the same month give one entry of 10000. Registration payments all
// share month and year 0, whatever their rows hold, which is the key the schedule looks up for its
// fee line.
std::map<std::tuple<std::string, int, int>, long long> payes_de(Services& s, const std::string& inscription) {
    std::map<std::tuple<std::string, int, int>, long long> payes;
    // By the index of the payments' enrolment, never by reading every payment.
    for (const Json& v : s.lignes.referencants("encaissements", "inscription", false, inscription)) {
        if (texte(v, "statut") != "paye") continue;
        const std::string type = texte(v, "type_paiement");
        const bool frais = type == "inscription";
        payes[{type, frais ? 0 : static_cast<int>(entier(v, "mois")),
               frais ? 0 : static_cast<int>(entier(v, "annee"))}] += entier(v, "montant");
    }
    return payes;
}

// `verse` first holds what was paid naming each line, then what the payments cover once spread.
// Lines are dropped only at the end, because the spreading matches dues and payments by position.
std::vector<Echeance> echeancier(Services& s, const Json& inscription, const Json& annee) {
    std::vector<Echeance> lignes;
    const auto payes = payes_de(s, champ(inscription, "id"));
    long long tout = 0;
    // Counts every settled payment, even one whose type or month matches no line, so that its
    // money is still spread below.
    for (const auto& [cle, montant] : payes) tout += montant;
    const auto paye = [&](const std::string& type, int m, int a) {
        const auto it = payes.find({type, m, a});
        return it == payes.end() ? 0LL : it->second;
    };
    const std::string debut = texte(annee, "date_debut");
    const long long frais = entier(inscription, "frais_inscription");
    // Keeps the day of a date that may carry a time; a missing or shorter text falls back on the
    // year's start.
    std::string le = texte(inscription, "date_inscription").substr(0, 10);
    if (le.size() != 10) le = debut;
    lignes.push_back({"inscription", 0, 0, "Frais d'inscription", le, frais, paye("inscription", 0, 0)});
    const auto mois = bureau::mois_scolaires(debut, texte(annee, "date_fin"));
    const long long scolarite = entier(inscription, "montant_scolarite");
    // The months of his stay (from his arrival to his departure), at his class's fee.
    const std::vector<long long> montants =
        bureau::dus_des_mois(inscription, mois, scolarite, entier(inscription, "remise"));
    const sejour::Sejour sien = sejour::depuis(inscription);
    for (std::size_t k = 0; k < mois.size(); ++k) {
        const auto [m, a] = mois[k];
        lignes.push_back(
            {"mensualite", m, a, std::string("Mensualité ") + MOIS_COURTS[m - 1] + " " + std::to_string(a),
             sejour::echeance_du_mois(sien, m, a, bureau::jour_d_echeance()).toString(Qt::ISODate).toStdString(),
             montants[k], paye("mensualite", m, a)});
    }
    std::vector<long long> dus, nommes;
    for (const Echeance& e : lignes) {
        dus.push_back(e.du);
        nommes.push_back(e.verse);
    }
    // With dues of 10000, 20000 and 20000, and 10000, 25000 and 0 paid naming them, the 5000 too
    // much goes to the third: 0, 0 and 15000 are left, so 10000, 20000 and 5000 are covered.
    const std::vector<long long> restes = bureau::restes_des_echeances(dus, nommes, tout);
    for (std::size_t k = 0; k < lignes.size(); ++k) lignes[k].verse = std::max(0LL, lignes[k].du) - restes[k];
    // A month outside his stay is not on his schedule.
    lignes.erase(std::remove_if(lignes.begin() + 1, lignes.end(),
                                [&](const Echeance& e) { return !sejour::doit_le_mois(sien, e.mois, e.annee); }),
                 lignes.end());
    // The fee line stays first until here, even at 0, because the erasure above skips it by
    // position: its month 0 is no month of a stay.
    if (frais <= 0) lignes.erase(lignes.begin());
    return lignes;
}

Arriere de_l_inscription(Services& s, Json inscription, Json annee) {
    Arriere a;
    // The dues and payments are read before the enrolment is moved into the result.
    a.du = bureau::du_de_l_inscription(s, inscription);
    for (const Json& v : s.lignes.referencants("encaissements", "inscription", false, bureau::champ(inscription, "id")))
        if (bureau::texte(v, "statut") == "paye") a.paye += bureau::entier(v, "montant");
    a.inscription = std::move(inscription);
    a.annee = std::move(annee);
    return a;
}

namespace {

// The pupil's validated enrolments whose year `retenue` takes, with a debt or a credit (`credit_seul`:
// a credit only), oldest year first, then oldest enrolment.
template <class Retenue>
std::vector<Arriere> retenues(Services& s, const std::string& eleve, Retenue retenue, bool credit_seul) {
    std::vector<Arriere> siens;
    for (Json& i : s.lignes.du_pupille("inscriptions", eleve)) {
        if (bureau::champ(i, "eleve") != eleve || bureau::texte(i, "statut") != "validee") continue;
        const auto an = s.lignes.lire("annees-scolaires", bureau::champ(i, "annee_scolaire"));
        if (!an || !retenue(i, *an)) continue;
        Arriere a = de_l_inscription(s, std::move(i), *an);
        // Due 50000 and paid 30000 leaves a debt of 20000, kept unless only credits are asked for;
        // paid 50000 leaves neither and is skipped.
        if (a.credit() == 0 && (credit_seul || a.reste() == 0)) continue;
        siens.push_back(std::move(a));
    }
    std::stable_sort(siens.begin(), siens.end(), [](const Arriere& x, const Arriere& y) {
        return std::pair(bureau::texte(x.annee, "date_debut"), bureau::texte(x.inscription, "date_inscription")) <
               std::pair(bureau::texte(y.annee, "date_debut"), bureau::texte(y.inscription, "date_inscription"));
    });
    return siens;
}

}  // namespace

std::vector<Arriere> de_l_eleve(Services& s, const std::string& eleve) {
    return retenues(
        s, eleve, [](const Json&, const Json& an) { return valeurs::champ(an, "cloturee") == true; }, false);
}

std::vector<Arriere> laisses_en_avoir(Services& s, const std::string& eleve) {
    return retenues(
        s, eleve,
        [](const Json& i, const Json& an) {
            // Closed years are left out because `de_l_eleve` already reports their credits;
            // without a valid departure date the enrolment is not taken.
            return valeurs::champ(an, "cloturee") != true && valeurs::champ(an, "est_active") == true &&
                   sejour::depuis(i).quitte.isValid();
        },
        true);
}

std::optional<Json> versement_a_rendre(Services& s, const Arriere& a) {
    if (a.credit() == 0) return std::nullopt;
    std::optional<Json> choisi;
    for (Json& v : s.lignes.referencants("encaissements", "inscription", false, bureau::champ(a.inscription, "id"))) {
        // With a credit of 15000, a payment of 20000 is passed over; between 10000 paid on 3 March
        // and 5000 paid on 5 March, the later one is chosen although smaller.
        if (bureau::texte(v, "statut") != "paye" || bureau::entier(v, "montant") > a.credit()) continue;
        if (choisi && bureau::texte(v, "date_paiement") < bureau::texte(*choisi, "date_paiement")) continue;
        choisi = std::move(v);
    }
    return choisi;
}

std::vector<Json> annees_closes(Services& s, const std::vector<std::string>& ecoles) {
    std::vector<Json> closes;
    for (Json& a : s.lignes.toutes("annees-scolaires"))
        if (valeurs::champ(a, "cloturee") == true && bureau::parmi(ecoles, bureau::champ(a, "ecole")))
            closes.push_back(std::move(a));
    // Start dates compare as texts, so a year without one sorts first.
    std::stable_sort(closes.begin(), closes.end(), [](const Json& x, const Json& y) {
        return bureau::texte(x, "date_debut") < bureau::texte(y, "date_debut");
    });
    return closes;
}

std::string libelle_des_arrieres(const Json& annee) { return "Arriérés " + bureau::texte(annee, "libelle"); }

std::string libelle_de_l_avoir(const Json& annee) { return "Avoir (trop-perçu) " + bureau::texte(annee, "libelle"); }

}  // namespace instance::arrieres
