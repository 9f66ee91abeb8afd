// CTest label: import_eleves
#pragma once
// A small school for the pupil and student engines: two years, a few classes, pupils and their
// enrolments, programmes; and the reading of a table under the columns it names.
#include "moteur_essai.h"
#include "regles/importation/importation_eleves.h"

namespace eleves_essai {

using essai::j;
using essai::u;
using Rangee = QList<tableur::Valeur>;

// The columns named in order, mapped to the kind's keys of the same position.
struct Table {
    QStringList cles;
    QList<Rangee> rangees;
    int premier = 2;  // the number of the first data line
};

inline importation::Lecture lire(importation::Moteur& moteur, const Table& table) {
    return essai::lire(moteur, table.cles, table.rangees, table.premier);
}

inline void ecole_de_base(essai::Ecole& e) {
    e.lignes[u("annees-scolaires")] = {j(R"({"id": "a1", "libelle": "2025-2026", "est_active": true,
                                              "date_debut": "2025-09-01", "date_fin": "2026-07-31"})")};
    e.lignes[u("classes")] = {j(R"({"id": "c6a", "nom": "6e A", "annee_scolaire": "a1", "niveau_nom": "Sixième"})"),
                              j(R"({"id": "c5b", "nom": "5e B", "annee_scolaire": "a1", "niveau_nom": "Cinquième"})")};
    e.lignes[u("eleves")] = {
        j(R"({"id": "p1", "matricule": "M-100", "nom": "Sow", "prenom": "Awa", "nom_complet": "Awa Sow",
              "date_naissance": "2013-04-02", "classe": "c6a", "classe_nom": "6e A"})"),
        j(R"({"id": "p2", "matricule": "M-200", "nom": "Diop", "prenom": "Ali", "nom_complet": "Ali Diop",
              "date_naissance": "2012-01-15T00:00:00"})"),
        j(R"({"id": "p3", "matricule": "M-300", "nom": "Diop", "prenom": "Ali", "nom_complet": "Ali Diop",
              "date_naissance": "2012-01-15"})"),
        j(R"({"id": "p4", "nom": "Ba", "prenom": "Fatou", "nom_complet": "Fatou Ba"})")};
    e.lignes[u("inscriptions")] = {j(R"({"id": "i4", "eleve": "p4", "classe": "c5b"})")};
}

}  // namespace eleves_essai
