/*
 * Works out who teaches each subject of a class and turns an edited grid into the write requests
 * that follow from it. `grille` filters and sorts the subjects through `matieres_de`, then sets a
 * teacher on each row; `gestes` compares those rows with the choices made and returns the requests
 * without sending them. Nothing is kept between calls, so the rows given to `gestes` must still
 * match the assignments they were built from.
 */
#include "regles/equipe.h"

#include "socle/valeurs.h"

#include <QHash>

#include <algorithm>

namespace equipe {

namespace {

QString texte(const Json& o, std::string_view cle) { return valeurs::texte_ou_vide(o, cle); }

}  // namespace

std::vector<Json> matieres_de(const Json& classe, const std::vector<Json>& matieres_niveau) {
    const QString niveau = texte(classe, "niveau"), filiere = texte(classe, "filiere");
    std::vector<Json> gardees;
    for (const Json& m : matieres_niveau) {
        const QString f = texte(m, "filiere");
        // A subject without a stream is common to its whole level; a class without a stream
        // therefore keeps just those.
        if (texte(m, "niveau") == niveau && (f.isEmpty() || f == filiere)) gardees.push_back(m);
    }
    std::stable_sort(gardees.begin(), gardees.end(), [](const Json& a, const Json& b) {
        return valeurs::comparer(texte(a, "matiere_nom"), texte(b, "matiere_nom")) < 0;
    });
    return gardees;
}

std::vector<Rangee> grille(const Json& classe, const std::vector<Json>& matieres_niveau,
                           const std::vector<Json>& affectations) {
    const QString id = texte(classe, "id");
    // Points into `affectations`, which outlives the map. When two assignments of the class name
    // the same subject, the later one replaces the earlier.
    QHash<QString, const Json*> par_matiere;
    QString maitre;  // the teacher assigned the class without a subject: he holds every other one
    for (const Json& a : affectations) {
        const QString matiere = texte(a, "matiere");
        if (texte(a, "classe") != id) continue;
        if (!matiere.isEmpty())
            par_matiere.insert(matiere, &a);
        else
            maitre = texte(a, "enseignant");
    }
    std::vector<Rangee> rangees;
    for (const Json& m : matieres_de(classe, matieres_niveau)) {
        Rangee r{texte(m, "matiere"), texte(m, "matiere_nom"), maitre, {}};
        if (const auto a = par_matiere.constFind(r.matiere); a != par_matiere.cend()) {
            r.enseignant = texte(**a, "enseignant");
            r.affectation = texte(**a, "id");
        }
        rangees.push_back(std::move(r));
    }
    return rangees;
}

std::vector<Geste> gestes(const QString& classe, const std::vector<Rangee>& rangees, const Json& choix) {
    std::vector<Geste> liste;
    for (const Rangee& r : rangees) {
        // A subject missing from `choix` reads as empty and gives a DELETE if it has an
        // assignment, so `choix` must carry the whole grid, not just the changed rows.
        const QString voulu = valeurs::texte_ou_vide(choix, json::utf8(r.matiere));
        if (voulu == r.enseignant) continue;
        const Json corps{{"enseignant", json::utf8(voulu)},
                         {"classe", json::utf8(classe)},
                         {"matiere", json::utf8(r.matiere)},
                         {"est_principal", false}};
        const QString adresse = PREFIXE + r.affectation + QLatin1Char('/');
        // An empty choice on a row without an assignment matches no branch: clearing a subject
        // shown under the master writes nothing.
        if (voulu.isEmpty() && !r.affectation.isEmpty())
            liste.push_back(Geste{QStringLiteral("DELETE"), adresse, Json::object(), r.affectation, false});
        else if (!voulu.isEmpty() && !r.affectation.isEmpty())
            liste.push_back(Geste{QStringLiteral("PATCH"), adresse, corps, r.affectation, false});
        else if (!voulu.isEmpty())
            liste.push_back(Geste{QStringLiteral("POST"), PREFIXE, corps, QString(), true});
    }
    return liste;
}

}  // namespace equipe
