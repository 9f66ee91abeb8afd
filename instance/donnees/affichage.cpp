/*
 * Fills a JSON row with the values shown beside its stored fields: labels of choices, fields read
 * from referenced rows, full names and a few columns specific to one resource. The row is changed
 * in place, and other rows are reached through the resolver passed by the caller, whose null
 * answer leaves the value null or unwritten. A separate predicate tells whether a key is one of
 * these computed columns, so the two must stay in step.
 */
#include "donnees/affichage.h"

#include "donnees/lignes.h"
#include "regles/emploi/occurrences.h"

#include <cctype>

namespace instance {

namespace {

std::string texte_de(const Json& ligne, const char* cle) {
    const auto it = ligne.find(cle);
    return it != ligne.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string nom_complet(const Json& ligne) {
    std::string prenom = texte_de(ligne, "prenom");
    std::string nom = texte_de(ligne, "nom");
    // The fallback needs both names empty: a row with only "nom" set keeps it alone, even if
    // "first_name" is filled.
    if (prenom.empty() && nom.empty()) {
        prenom = texte_de(ligne, "first_name");
        nom = texte_de(ligne, "last_name");
    }
    if (prenom.empty()) return nom;
    if (nom.empty()) return prenom;
    return prenom + " " + nom;
}

}  // namespace

namespace affichage {

bool est_affichage(const Ressource& ressource, std::string_view cle) {
    // "heures" is computed by name in completer, so it is recognised here without needing an entry
    // in affichages.
    if (ressource.nom == "absences" && cle == "heures") return true;
    for (const Affichage& a : ressource.affichages)
        if (a.cle == cle) return true;
    return false;
}

void completer(const Ressource& r, Json& ligne, const Resolveur& resoudre) {
    if (r.proprietes.par_ecole && !ligne.contains("ecole")) ligne["ecole"] = nullptr;
    // Without par_ecole, a value already in the row is overwritten with null; with it, only a
    // missing key is filled.
    if (!r.proprietes.par_ecole) ligne["ecole"] = nullptr;
    if (r.proprietes.par_annee && !ligne.contains("annee_scolaire")) ligne["annee_scolaire"] = nullptr;
    for (const Affichage& a : r.affichages) {
        // An empty champ means the value comes from the row's own name fields; with no name it is
        // an empty string, not null.
        if (a.champ.empty()) {
            ligne[a.cle] = nom_complet(ligne);
            continue;
        }
        const Champ* c = r.champ(a.champ);
        static const Json nul;
        const auto it = ligne.find(a.champ);
        const Json& valeur = it == ligne.end() ? nul : *it;
        Json resultat = nullptr;
        if (c && c->genre == Genre::choix) {
            const std::string code = texte_id(valeur);
            const std::string l = schema::libelle(c->choix, code);
            // An unknown code is shown as it stands; null is left only when label and code are
            // both empty.
            if (!l.empty() || !code.empty()) resultat = l.empty() ? code : l;
        } else if (c && c->genre == Genre::ref && !c->cible.empty()) {
            const std::string id = texte_id(valeur);
            if (!id.empty())
                if (const Json* cible = resoudre(c->cible, c->cle_cible, id)) {
                    const auto lu = cible->find(a.lu);
                    if (lu != cible->end()) resultat = *lu;
                }
        }
        // Written even when nothing was found, so an old value under this key never survives.
        ligne[a.cle] = resultat;
    }
    // A dated change names the planned lesson it touches: "Lundi 08:00–10:00 · Mathématiques".
    if (r.nom == "changements-edt") {
        Json libelle = nullptr;
        const std::string creneau = texte_id(ligne.value("creneau", Json()));
        if (!creneau.empty())
            if (const Json* c = resoudre("creneaux", "id", creneau)) {
                std::string jour = texte_de(*c, "jour");
                // The cast to unsigned char matters: toupper is undefined for negative char
                // values.
                if (!jour.empty()) jour[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(jour[0])));
                std::string matiere = texte_de(*c, "matiere_nom");
                if (matiere.empty()) matiere = "Cours";
                libelle = jour + " " + occurrences::hhmm(c->value("heure_debut", Json())).toStdString() + "\u2013" +
                          occurrences::hhmm(c->value("heure_fin", Json())).toStdString() + " \u00b7 " + matiere;
            }
        ligne["creneau_libelle"] = libelle;
    }
    if (r.nom == "absences") ligne["heures"] = heures_d_absence(ligne);
    // A pupil keeps, year by year, the class he was in.
    if (r.nom == "eleves") {
        const std::string classe = texte_id(ligne.value("classe", Json()));
        if (!classe.empty())
            if (const Json* c = resoudre("classes", "id", classe)) {
                const std::string annee = texte_id(c->value("annee_scolaire", Json()));
                if (!annee.empty()) {
                    // Entries for other years are kept, and the same year is replaced.
                    Json& par_annee = ligne["par_annee"];
                    if (!par_annee.is_object()) par_annee = Json::object();
                    par_annee[annee] = Json{{"classe", classe}, {"classe_nom", c->value("nom", Json())}};
                }
            }
    }
}

long long heures_d_absence(const Json& absence) {
    // Tested first, so a "retard" counts 0 even with "journee"; otherwise a missing moment counts
    // 4.
    if (texte_de(absence, "type_absence") == "retard") return 0;
    return texte_de(absence, "moment") == "journee" ? 8 : 4;
}

}  // namespace affichage

}  // namespace instance
