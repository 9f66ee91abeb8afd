// The teaching team of a class: one teacher per subject of its level, deduced from the mirror,
// and the writes that make the assignments follow the grid as entered (a subject has one holder;
// a subject left empty loses its assignment). A master assigned the class without a subject holds
// every subject no one else holds: he is shown on those rows (with no assignment of their own, so
// that choosing someone else for one gives that subject its assignment, and the master keeps the
// rest); his own assignment is not changed here.
#pragma once

#include "socle/json.h"

#include <QString>

#include <vector>

namespace equipe {

inline const QString PREFIXE = QStringLiteral("/ressources/affectations-enseignant/");

struct Rangee {
    QString matiere;
    QString matiere_nom;
    QString enseignant;   // empty: nobody holds it
    QString affectation;  // empty: no assignment
    friend bool operator==(const Rangee&, const Rangee&) = default;
};

struct Geste {
    QString methode;  // "POST", "PATCH" or "DELETE"
    QString url;
    Json corps;
    QString objet;  // the assignment touched; empty for a creation
    bool creation = false;
};

// The subjects the class's level teaches to its stream, by name in code-point order (stable).
std::vector<Json> matieres_de(const Json& classe, const std::vector<Json>& matieres_niveau);
std::vector<Rangee> grille(const Json& classe, const std::vector<Json>& matieres_niveau,
                           const std::vector<Json>& affectations);
// `choix`: subject identifier to the chosen teacher's identifier (empty or missing: nobody).
std::vector<Geste> gestes(const QString& classe, const std::vector<Rangee>& rangees, const Json& choix);

}  // namespace equipe
