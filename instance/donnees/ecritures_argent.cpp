// What a family owes, as the write road keeps it: a payment is of the enrolment it pays (its
// school, its year, an instalment of that year), never of the school or year a client names;
// and what an enrolment bills is never cleared by a write, an amount sent empty reading its
// class's fees again as at its creation.
#include "donnees/bureau.h"
#include "donnees/champs.h"
#include "donnees/ecritures.h"
#include "donnees/lignes.h"
#include "donnees/metier.h"
#include "donnees/regles.h"
#include "serveur/routeur.h"

#include <algorithm>

namespace instance {

namespace {

// The calendar years a school year runs over: from its first day's to its last day's.
std::pair<int, int> annees_civiles(const Json& annee) {
    const std::string debut = texte_id(cle(annee, "date_debut")), fin = texte_id(cle(annee, "date_fin"));
    const int de = debut.size() >= 4 ? std::atoi(debut.substr(0, 4).c_str()) : 0;
    const int a = fin.size() >= 4 ? std::atoi(fin.substr(0, 4).c_str()) : de;
    return {de, std::max(de, a)};
}

}  // namespace

void Ecritures::juger_le_versement_recu(const Ressource& r, Json& ligne, Json& champs) {
    if (r.nom != "encaissements") return;
    const std::optional<Json> inscription = s_.lignes.lire("inscriptions", texte_id(cle(ligne, "inscription")));
    if (!inscription) return;
    const std::string ecole = texte_id(cle(*inscription, "ecole"));
    const std::optional<Json> sienne =
        s_.lignes.lire("annees-scolaires", texte_id(cle(*inscription, "annee_scolaire")));
    const auto nom_de_l_ecole = [&] {
        const std::optional<Json> e = s_.lignes.lire("ecoles", ecole);
        return e ? texte_id(cle(*e, "nom")) : ecole;
    };
    // Its school: the enrolment's, whatever school the client is looking from.
    if (const std::string donnee = texte_id(cle(ligne, "ecole")); !ecole.empty() && !donnee.empty() && donnee != ecole)
        champs["ecole"] = liste("Ce paiement est reçu par l'école de son inscription (« " + nom_de_l_ecole() +
                                " ») : il ne se porte pas dans une autre école.");
    if (!ecole.empty()) ligne["ecole"] = ecole;
    if (!sienne) return;
    const std::string libelle = texte_id(cle(*sienne, "libelle"));
    // Its year: the enrolment's, or, that year closed, the open exercise of its school that
    // receives what is still owed on it.
    if (const std::string donnee = texte_id(cle(ligne, "annee_scolaire")); !donnee.empty()) {
        bool permise = donnee == texte_id(cle(*sienne, "id"));
        if (!permise && cle(*sienne, "cloturee") == true)
            if (const std::optional<Json> a = s_.lignes.lire("annees-scolaires", donnee))
                permise =
                    texte_id(cle(*a, "ecole")) == ecole && cle(*a, "est_active") == true && cle(*a, "cloturee") != true;
        // Booked under its enrolment's year, as every payment of it: the day's journal entry says
        // the exercise that received it.
        if (permise) ligne["annee_scolaire"] = cle(*sienne, "id");
        if (!permise)
            champs["annee_scolaire"] =
                liste("Ce paiement est de l'année scolaire de son inscription (" + libelle +
                      (cle(*sienne, "cloturee") == true ? ", close, ou l'exercice ouvert de son école" : "") +
                      ") : il ne se porte pas sur une autre année.");
    }
}

void Ecritures::juger_l_echeance_du_versement(const Ressource& r, const Json& ligne) {
    if (r.nom != "encaissements") return;
    const std::optional<Json> inscription = s_.lignes.lire("inscriptions", texte_id(cle(ligne, "inscription")));
    if (!inscription) return;
    const std::optional<Json> sienne =
        s_.lignes.lire("annees-scolaires", texte_id(cle(*inscription, "annee_scolaire")));
    if (!sienne) return;
    const std::string libelle = texte_id(cle(*sienne, "libelle"));
    Json champs = Json::object();
    // Its instalment: a month the enrolment's year bills, or its registration fee, of a calendar
    // year that school year runs over. Never taken for another one.
    const Json& m = cle(ligne, "mois");
    const Json& a = cle(ligne, "annee");
    const std::string type = texte_id(cle(ligne, "type_paiement"));
    if (type == "mensualite" && !champs.contains("mois") && !champs.contains("annee")) {
        const auto mois =
            bureau::mois_scolaires(texte_id(cle(*sienne, "date_debut")), texte_id(cle(*sienne, "date_fin")));
        const bool facture = m.is_number_integer() && a.is_number_integer() &&
                             std::find(mois.begin(), mois.end(),
                                       std::pair<int, int>(static_cast<int>(m.get<long long>()),
                                                           static_cast<int>(a.get<long long>()))) != mois.end();
        if (!facture)
            champs["mois"] = liste("Ce mois n'est pas un des mois facturés de l'année scolaire " + libelle + ".");
    } else if (type == "inscription" && a.is_number_integer() && !champs.contains("annee")) {
        const auto [de, jusqu_a] = annees_civiles(*sienne);
        const long long an = a.get<long long>();
        if (de > 0 && (an < de || an > jusqu_a))
            champs["annee"] =
                liste("Les frais d'inscription de l'année scolaire " + libelle + " sont de " +
                      (de == jusqu_a ? std::to_string(de) : std::to_string(de) + " ou " + std::to_string(jusqu_a)) +
                      " : " + std::to_string(an) + " n'en est pas.");
    }
    if (!champs.empty()) throw refus::champs(std::move(champs));
}

void Ecritures::garder_ce_qui_ne_se_vide_pas(const Ressource& r, const Json& avant, Json& ligne, const Json& cles,
                                             Json& champs, const Resolveur& resoudre) {
    // A yes or no the row holds is not cleared: it is set to the other.
    for (const Champ& c : r.champs)
        if (c.genre == Genre::booleen && cles.contains(c.cle) && !champs.contains(c.cle) &&
            cle(ligne, c.cle.c_str()).is_null() && cle(avant, c.cle.c_str()).is_boolean())
            champs[c.cle] = liste("Oui ou non est attendu (true ou false).");
    if (r.nom != "inscriptions") return;
    // The day his stay begins on.
    if (cles.contains("date_inscription") && !champs.contains("date_inscription") &&
        regles::vide(cle(ligne, "date_inscription")) && !regles::vide(cle(avant, "date_inscription")))
        champs["date_inscription"] = liste("Ce champ est obligatoire.");
    // What the enrolment bills: an amount cleared is its class's again.
    bool efface = false;
    for (const char* k : {"frais_inscription", "montant_scolarite"})
        efface = efface || (cles.contains(k) && !champs.contains(k) && cle(ligne, k).is_null());
    if (efface) metier::tarifer_l_inscription(s_, ligne, resoudre);
}

}  // namespace instance
