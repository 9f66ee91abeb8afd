// The demonstration teacher's marks and pay, seeded after the school: his evaluations and their
// marks over the terms of the year, his lessons' hours and his payslips.
#include "routes/enseignant.h"

#include "donnees/bureau.h"
#include "donnees/lignes.h"
#include "donnees/metier.h"
#include "donnees/sejours.h"
#include "regles/bulletin_paie.h"
#include "regles/equipe.h"
#include "regles/ordre_eleves.h"
#include "routes/decisions_interne.h"
#include "routes/notes_communes.h"
#include "routes/routes.h"
#include "routes/trimestres.h"
#include "serveur/temps.h"
#include "socle/decimal.h"
#include "socle/valeurs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

namespace instance {

namespace {

using namespace notes_communes;

// --- The seed ----------------------------------------------------------------------------------

// A small reproducible draw (the seed's rows do not depend on the order of a hash table).
struct Tirage {
    std::uint64_t etat;
    explicit Tirage(const std::string& graine) : etat(1469598103934665603ULL) {
        for (unsigned char c : graine) etat = (etat ^ c) * 1099511628211ULL;
    }
    int entre(int a, int b) {
        etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
        return a + static_cast<int>((etat >> 33) % static_cast<std::uint64_t>(b - a + 1));
    }
};

std::string appreciation(double sur20) {
    return sur20 >= 16   ? "Très bien"
           : sur20 >= 14 ? "Bien"
           : sur20 >= 12 ? "Assez bien"
           : sur20 >= 10 ? "Passable"
                         : "Insuffisant";
}

std::string quarts(int q) {
    return std::to_string(q / 4) + "." + (q % 4 == 0 ? "00" : q % 4 == 1 ? "25" : q % 4 == 2 ? "50" : "75");
}

const char* const JOURS[] = {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"};

int jour_de_semaine(const std::string& jour) {
    const long long jours = *temps::lire(jour + "T12:00:00Z") / JOUR_US;
    return static_cast<int>(((jours + 3) % 7 + 7) % 7);
}

// Whether a class has lessons that day: not a Sunday, and no holiday of its school, cycle or own
// closing it (the instance's one rule for a closed day).
bool jour_de_classe(const metier::Fermetures& f, const Json& classe, const std::string& jour) {
    return jour_de_semaine(jour) != 6 && !f.conge(classe, jour);
}

// The class's last day of lessons at or before `jour`, never before `debut`.
std::string au_plus_tard(const metier::Fermetures& f, const Json& classe, std::string jour, const std::string& debut) {
    while (jour > debut && !jour_de_classe(f, classe, jour)) jour = decaler(jour, -1);
    return jour;
}

}  // namespace

namespace enseignant {

void semer_notes(Services& s, const Json& profil) {
    // The rows below are written and rewritten by id: the indexes of the base are built now
    // rather than after the seed (this is its last step).
    s.lignes.creer_tables(true);
    // The holidays, read once for every day the seed asks about (it writes none).
    const metier::Fermetures fermetures(s);
    // The terms: those of closed years and those before the open year's active term are locked.
    for (const Json& a : s.lignes.toutes("annees-scolaires")) {
        const Trimestres t = trimestres(s, champ(a, "id"));
        for (Json p : t.periodes) {
            p["verrouillee"] = verrouillee(t, p);
            s.lignes.ecrire("periodes", p);
        }
    }
    // The compositions seeded with the school are the exams of their term.
    for (Json e : s.lignes.toutes("evaluations"))
        if (texte(e, "type_eval").empty()) {
            e["type_eval"] = texte(e, "titre").rfind("Composition", 0) == 0 ? "composition" : "devoir";
            if (texte(e, "coefficient").empty()) e["coefficient"] = "1.00";
            s.lignes.ecrire("evaluations", e);
        }

    const std::string moi = champ(valeurs::champ(profil, "enseignant"), "id");
    auto prof = s.lignes.lire("enseignants", moi);
    if (moi.empty() || !prof) return;
    // The demonstration teacher is paid by the hour: his recap then shows an estimate.
    if (texte(*prof, "type_contrat") != "horaire" ||
        valeurs::entier_ou(valeurs::champ(*prof, "taux_horaire"), 0) <= 0) {
        (*prof)["type_contrat"] = "horaire";
        (*prof)["taux_horaire"] = 2500;
        (*prof)["salaire_mensuel"] = 0;
        poser(s, "enseignants", *prof);
    }
    const std::string jour = aujourdhui(s, champ(*prof, "ecole"));
    Tirage tirage(moi);

    // His evaluations of the active term, in each class and subject of his: a validated test and
    // homework on the class's scale, and a homework out of 20 still in draft, partly marked. The
    // draft's first pupil marked holds 12.5 written as it was typed, "12.5": the instance keeps
    // the text of a mark it did not write itself.
    std::set<std::pair<std::string, std::string>> faites;
    for (const Json& a : s.lignes.referencants("affectations-enseignant", "enseignant", false, moi)) {
        const std::string id_classe = champ(a, "classe"), matiere = champ(a, "matiere");
        const auto classe = s.lignes.lire("classes", id_classe);
        if (!classe || !faites.insert({id_classe, matiere}).second) continue;
        const Trimestres t = trimestres(s, champ(*classe, "annee_scolaire"));
        const Json* p = periode_de(t, t.active);
        if (!p) continue;
        const std::string debut = texte(*p, "date_debut");
        const std::string fin = std::min(jour, texte(*p, "date_fin"));
        const double sur = valeurs::reel(valeurs::champ(*classe, "note_sur")).value_or(20.0);
        const int bareme_classe = sur > 0 ? static_cast<int>(sur) : 20;
        // The pupils in the school at the term's start (one who left since was marked before).
        const auto eleves = vues::eleves_inscrits(s, id_classe, debut, true);
        const struct {
            const char* titre;
            const char* type;
            const char* statut;
            const char* coefficient;
            int jours;
            int sur;  // its scale; 0: the class's
        } modeles[] = {{"Interrogation n° 1", "interrogation", "validee", "1.00", 10, 0},
                       {"Devoir n° 1", "devoir", "validee", "2.00", 24, 0},
                       {"Devoir n° 2", "devoir", "brouillon", "2.00", 38, 20}};
        for (const auto& m : modeles) {
            const int bareme = m.sur > 0 ? m.sur : bareme_classe;
            std::string date = decaler(debut, m.jours);
            if (date > fin) date = std::max(debut, fin);
            date = au_plus_tard(fermetures, *classe, date, debut);
            const std::string id = nouvel_identifiant();
            poser(s, "evaluations",
                  Json{{"id", id},
                       {"titre", m.titre},
                       {"type_eval", m.type},
                       {"date", date},
                       {"classe", id_classe},
                       {"matiere", matiere},
                       {"periode", t.active},
                       {"bareme", std::to_string(bareme) + ".00"},
                       {"coefficient", m.coefficient},
                       {"statut", m.statut},
                       {"enseignant", moi},
                       {"annee_scolaire", champ(*classe, "annee_scolaire")},
                       {"ecole", champ(*classe, "ecole")}});
            const bool brouillon = std::string(m.statut) == "brouillon";
            bool douze_et_demi = brouillon && bareme * 4 * 5 / 20 <= 50 && 50 <= bareme * 4 * 19 / 20;
            for (const auto& [eleve, inscription] : eleves) {
                const bool absent = tirage.entre(0, 99) < 5;
                if (brouillon && !absent && tirage.entre(0, 3) == 0) continue;  // not marked yet
                int q = tirage.entre(bareme * 4 * 5 / 20, bareme * 4 * 19 / 20);
                std::string valeur = quarts(q);
                if (douze_et_demi && !absent) {
                    q = 50;
                    valeur = "12.5";
                    douze_et_demi = false;
                }
                poser(s, "notes",
                      Json{{"id", nouvel_identifiant()},
                           {"evaluation", id},
                           {"eleve", champ(eleve, "id")},
                           {"valeur", absent ? Json() : Json(valeur)},
                           {"absent", absent},
                           {"appreciation", absent ? "Absent" : appreciation(q / 4.0 * 20.0 / bareme)},
                           {"annee_scolaire", champ(*classe, "annee_scolaire")},
                           {"ecole", champ(*classe, "ecole")}});
            }
        }
    }

    // His lessons of the previous month and of this one up to today, from his weekly slots: those
    // older than a week are validated (one in nine rejected), the others wait for validation.
    std::vector<Json> creneaux;
    std::map<std::string, Json> classes_des_creneaux;
    for (Json& c : s.lignes.referencants("creneaux", "enseignant", false, moi)) {
        const Trimestres t = trimestres(s, champ(c, "annee_scolaire"));
        if (t.active.empty()) continue;
        if (const auto classe = s.lignes.lire("classes", champ(c, "classe")))
            classes_des_creneaux.emplace(champ(c, "classe"), *classe);
        creneaux.push_back(std::move(c));
    }
    const std::string premier = jour.substr(0, 8) + "01";
    const std::string depart = decaler(premier, -1).substr(0, 8) + "01";
    int rang = 0;
    std::map<std::string, double> validees;  // "YYYY-MM" -> validated hours
    double hebdo = 0;
    for (const Json& c : creneaux) hebdo += duree(c);
    // Sessions are declared once given: none today.
    for (std::string d = depart; d < jour; d = decaler(d, 1)) {
        const int js = jour_de_semaine(d);
        for (const Json& c : creneaux) {
            if (texte(c, "jour") != JOURS[js]) continue;
            // No lesson is given on a day its class is on holiday.
            if (const auto classe = classes_des_creneaux.find(champ(c, "classe"));
                classe != classes_des_creneaux.end() && !jour_de_classe(fermetures, classe->second, d))
                continue;
            const bool ancienne = d <= decaler(jour, -7);
            const std::string statut = !ancienne ? "saisie" : ++rang % 9 == 0 ? "rejetee" : "valide";
            Json seance{{"id", nouvel_identifiant()},
                        {"classe", champ(c, "classe")},
                        {"matiere", champ(c, "matiere")},
                        {"enseignant", moi},
                        {"date", d},
                        {"heure_debut", texte(c, "heure_debut")},
                        {"heure_fin", texte(c, "heure_fin")},
                        {"contenu_traite", "Séance du " + date_en_lettres(d)},
                        {"statut", statut},
                        {"annee_scolaire", champ(c, "annee_scolaire")},
                        {"ecole", champ(c, "ecole")}};
            if (statut == "valide") validees[d.substr(0, 7)] += duree(seance);
            poser(s, "seances", std::move(seance));
        }
    }

    // His closed payslips: each month of classes (October to June) before this one, since the
    // start of the previous school year; the last one validated, the others paid.
    std::vector<Json> annees;
    for (Json& a : s.lignes.toutes("annees-scolaires"))
        if (champ(a, "ecole") == champ(*prof, "ecole")) annees.push_back(std::move(a));
    std::string plus_ancienne = jour;
    for (const Json& a : annees) plus_ancienne = std::min(plus_ancienne, texte(a, "date_debut"));
    const long long taux = valeurs::entier_ou(valeurs::champ(*prof, "taux_horaire"), 0);
    std::vector<std::pair<int, int>> mois;
    for (int an = std::stoi(plus_ancienne.substr(0, 4)), m = std::stoi(plus_ancienne.substr(5, 2));;) {
        const std::string cle = std::to_string(an) + "-" + (m < 10 ? "0" : "") + std::to_string(m);
        if (cle >= jour.substr(0, 7)) break;
        if (m >= 10 || m <= 6) mois.emplace_back(an, m);
        if (++m == 13) m = 1, ++an;
    }
    for (std::size_t i = 0; i < mois.size(); ++i) {
        const auto [an, m] = mois[i];
        const std::string cle = std::to_string(an) + "-" + (m < 10 ? "0" : "") + std::to_string(m);
        std::string annee_scolaire;
        for (const Json& a : annees)
            if (texte(a, "date_debut") <= cle + "-15" && cle + "-15" <= texte(a, "date_fin"))
                annee_scolaire = champ(a, "id");
        // The month's validated hours: from its lessons when they are seeded, else his week's
        // hours times the weeks of the month.
        double heures = 0;
        if (const auto v = validees.find(cle); v != validees.end())
            heures = v->second;
        else
            heures = hebdo * 4;
        heures = valeurs::arrondi_pair(heures, 2);
        const long long paie = valeurs::arrondi_entier(heures * static_cast<double>(taux));
        const long long primes = m == 12 || m == 6 ? 10000 : 0;
        // The contribution is taken on the whole gross, the bonus with the hours.
        const bulletin_paie::Montants montants =
            bulletin_paie::calculer(paie, primes, 0, bulletin_paie::TAUX_VACATAIRE);
        const bool derniere = i + 1 == mois.size();
        // The lines kept when the payslip was closed; the oldest one dates from before the pay
        // models and kept none.
        Json lignes = Json::array();
        if (i > 0) {
            lignes.push_back(Json{{"nature", "gain"},
                                  {"code", "HEURES"},
                                  {"libelle", "Heures de cours"},
                                  {"base", heures},
                                  {"taux_salarial", taux},
                                  {"montant", paie}});
            if (primes)
                lignes.push_back(Json{
                    {"nature", "gain"}, {"code", "PRIME"}, {"libelle", "Prime de composition"}, {"montant", primes}});
            lignes.push_back(Json{{"nature", "cotisation"},
                                  {"code", "INPS"},
                                  {"libelle", "Cotisation INPS"},
                                  {"base", montants.brut},
                                  {"taux_salarial", "3.06"},
                                  {"montant_salarial", montants.retenues},
                                  {"taux_patronal", "0"},
                                  {"montant_patronal", 0}});
        }
        poser(s, "fiches-paie",
              Json{{"id", nouvel_identifiant()},
                   {"enseignant", moi},
                   {"enseignant_nom", texte(*prof, "prenom") + " " + texte(*prof, "nom")},
                   {"annee", an},
                   {"mois", m},
                   {"heures", heures},
                   {"montant_brut", montants.brut},
                   {"primes", primes},
                   {"retenues", montants.retenues},
                   {"montant_net", montants.net},
                   {"montant_cotisation_patronale", 0},
                   {"charges_patronales", 0},
                   {"beneficiaire_nom", texte(*prof, "prenom") + " " + texte(*prof, "nom")},
                   {"statut", derniere ? "validee" : "payee"},
                   {"statut_display", derniere ? "Validée" : "Payée"},
                   {"lignes", lignes},
                   {"annee_scolaire", annee_scolaire},
                   {"ecole", champ(*prof, "ecole")}});
    }
}

}  // namespace enseignant

}  // namespace instance
