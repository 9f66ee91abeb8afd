#include "donnees/tenants.h"

#include "donnees/champs.h"
#include "donnees/lignes.h"
#include "regles/emploi/occurrences.h"
#include "serveur/routeur.h"

namespace instance::tenants {

// An assignment joins a teacher to a class of his own school: a teacher of another school is
// refused, with the names of both. A subject of a class has one holder: a second teacher for it
// is refused at the subject, with the name of the one who holds it (the team and the cards name
// one teacher per subject). An assignment without a subject makes its teacher the class's
// master, who holds every subject: beside him no other teacher takes one, and a master is not
// added where another teacher holds a subject already.
void juger_l_affectation(Services& s, const Ressource& r, const Json& ligne) {
    if (r.nom != "affectations-enseignant") return;
    const auto classe = s.lignes.lire("classes", texte_id(cle(ligne, "classe")));
    const auto enseignant = s.lignes.lire("enseignants", texte_id(cle(ligne, "enseignant")));
    if (!classe || !enseignant) return;
    const std::string ecole = texte_id(cle(*classe, "ecole"));
    if (!ecole.empty() && texte_id(cle(*enseignant, "ecole")) != ecole)
        throw refus::simple(400,
                            texte_id(cle(*enseignant, "nom_complet")) + " n'enseigne pas dans l'école de la classe " +
                                texte_id(cle(*classe, "nom")) + " : choisissez un enseignant de cette école.",
                            Json{{"enseignant", liste("Cet enseignant appartient à une autre école.")}});
    const std::string matiere = texte_id(cle(ligne, "matiere")), id = texte_id(cle(ligne, "id"));
    const std::string nom_classe = texte_id(cle(*classe, "nom"));
    for (const Json& a :
         s.lignes.referencants("affectations-enseignant", "classe", false, texte_id(cle(*classe, "id")))) {
        const std::string sienne = texte_id(cle(a, "matiere"));
        if ((!id.empty() && texte_id(cle(a, "id")) == id) || texte_id(cle(a, "enseignant")).empty() ||
            texte_id(cle(a, "enseignant")) == texte_id(cle(*enseignant, "id")))
            continue;
        if (!matiere.empty() && !sienne.empty() && sienne != matiere) continue;
        std::string premier = texte_id(cle(a, "enseignant_nom"));
        if (const auto e = s.lignes.lire("enseignants", texte_id(cle(a, "enseignant"))))
            premier = texte_id(cle(*e, "nom_complet"));
        std::string phrase;
        if (sienne.empty()) {
            phrase = premier + " est le maître de la classe " + nom_classe +
                     " et en enseigne toutes les matières : changez son affectation plutôt qu'en ajouter une.";
        } else {
            std::string nom_matiere = sienne;
            if (const auto m = s.lignes.lire("matieres", sienne)) nom_matiere = texte_id(cle(*m, "nom"));
            phrase = premier + " enseigne déjà « " + nom_matiere + " » en " + nom_classe +
                     (matiere.empty() ? " : un maître de toutes les matières ne s'ajoute pas à ses enseignants ; "
                                        "changez leurs affectations plutôt qu'en ajouter une."
                                      : " : changez son affectation plutôt qu'en ajouter une.");
        }
        throw refus::simple(400, phrase, Json{{"matiere", liste(phrase)}});
    }
}

// A lesson of the timetable, weekly or of one day, is given by the one who holds its subject in
// its class: where another teacher is the class's master (assigned without a subject) or holds
// that subject there, a lesson of it under another name is refused at its teacher, naming the one
// who holds it. A day's change is judged on the lesson as it would take place (the planned lesson
// with the change's fields); a cancelled one gives none.
void juger_le_cours(Services& s, const Ressource& r, const Json& ligne) {
    if (r.nom != "creneaux" && r.nom != "changements-edt") return;
    Json lecon = ligne;
    if (r.nom == "changements-edt") {
        const std::string nature = texte_id(cle(ligne, "nature"));
        if (nature != "modifie" && nature != "ajoute") return;
        if (nature == "modifie") {
            const auto creneau = s.lignes.lire("creneaux", texte_id(cle(ligne, "creneau")));
            const auto jour = occurrences::jour_de(cle(ligne, "date"));
            if (!creneau || !jour) return;
            lecon = occurrences::depuis_le_creneau(*creneau, *jour);
            occurrences::appliquer(lecon, ligne);
            if (texte_id(cle(lecon, "classe")).empty()) lecon["classe"] = cle(*creneau, "classe");
        }
    }
    const std::string enseignant = texte_id(cle(lecon, "enseignant"));
    const std::string matiere = texte_id(cle(lecon, "matiere"));
    std::string id_classe = texte_id(cle(lecon, "classe"));
    if (id_classe.empty()) id_classe = texte_id(cle(ligne, "classe"));
    const auto classe = s.lignes.lire("classes", id_classe);
    if (enseignant.empty() || !classe) return;
    const std::string nom_classe = texte_id(cle(*classe, "nom"));
    for (const Json& a : s.lignes.referencants("affectations-enseignant", "classe", false, id_classe)) {
        const std::string sienne = texte_id(cle(a, "matiere")), tenant = texte_id(cle(a, "enseignant"));
        if (tenant.empty() || tenant == enseignant) continue;
        if (!sienne.empty() && (matiere.empty() || sienne != matiere)) continue;
        std::string premier = texte_id(cle(a, "enseignant_nom"));
        if (const auto e = s.lignes.lire("enseignants", tenant)) premier = texte_id(cle(*e, "nom_complet"));
        std::string phrase;
        if (sienne.empty()) {
            phrase = premier + " est le maître de la classe " + nom_classe +
                     " et en enseigne toutes les matières : ses cours se donnent à son nom.";
        } else {
            std::string nom_matiere = sienne;
            if (const auto m = s.lignes.lire("matieres", sienne)) nom_matiere = texte_id(cle(*m, "nom"));
            phrase =
                premier + " enseigne « " + nom_matiere + " » en " + nom_classe + " : ses cours se donnent à son nom.";
        }
        throw refus::simple(400, phrase, Json{{"enseignant", liste(phrase)}});
    }
}

}  // namespace instance::tenants
