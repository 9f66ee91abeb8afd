// CTest label: import_personnel
#pragma once
// A small school for the staff engines: one year, two classes of two levels, subjects and their
// programme, two teachers and one post held in the mirror, the staff posts of two schools.
#include "ecole_eleves.h"
#include "regles/importation/importation_personnel.h"

namespace personnel_essai {

using eleves_essai::lire;
using eleves_essai::Rangee;
using eleves_essai::Table;
using essai::j;
using essai::u;

// Assigns a whole list to each resource, so whatever the mirror held under these names before the
// call is lost; a test that needs other rows changes them afterwards. The pupil school has a
// function of the same name, which the using lines above leave out.
inline void ecole_de_base(essai::Ecole& e) {
    e.lignes[u("annees-scolaires")] = {j(R"({"id": "a1", "libelle": "2025-2026", "est_active": true,
                                              "date_debut": "2025-09-01", "date_fin": "2026-07-31"})")};
    e.lignes[u("classes")] = {
        j(R"({"id": "c6a", "nom": "6e A", "annee_scolaire": "a1", "niveau": "n6", "niveau_nom": "Sixième"})"),
        j(R"({"id": "c5b", "nom": "5e B", "annee_scolaire": "a1", "niveau": 5, "niveau_nom": "Cinquième"})")};
    // The name of subject 5 begins with the whole name of subject 1, so a lookup by prefix finds
    // two where an exact one finds one.
    e.lignes[u("matieres")] = {j(R"({"id": 1, "nom": "Mathématiques", "code": "MATH"})"),
                               j(R"({"id": 2, "nom": "Physique", "code": "PC"})"),
                               j(R"({"id": 3, "nom": "Philosophie", "code": "PHILO"})"),
                               j(R"({"id": 4, "nom": "Histoire-Géographie", "code": "HG"})"),
                               j(R"({"id": 5, "nom": "Mathématiques appliquées", "code": "MAPP"})")};
    // Identifiers are mixed on purpose of form: level 5 and subject 1 appear both as numbers and
    // as text, so matching them has to compare their text. Subjects 4 and 5 are in neither level's
    // programme.
    e.lignes[u("matieres-niveau")] = {j(R"({"niveau": "n6", "matiere": 1})"), j(R"({"niveau": "n6", "matiere": 2})"),
                                      j(R"({"niveau": "n6", "matiere": 3})"), j(R"({"niveau": "5", "matiere": "1"})"),
                                      j(R"({"niveau": 5, "matiere": 2})")};
    // The second teacher has contact fields that are present but empty, unlike a missing key.
    e.lignes[u("enseignants")] = {j(R"({"id": "t1", "nom_complet": "Moussa Keita", "telephone": "+223 70 11 22 33",
              "email": "m.keita@ecole.ml", "duree_contrat": "cdd", "fonction": "Censeur"})"),
                                  j(R"({"id": "t2", "nom_complet": "Awa Traoré", "telephone": "", "email": ""})")};
    e.lignes[u("affectations-enseignant")] = {
        j(R"({"id": "x1", "enseignant": "t1", "classe": "c6a", "matiere": 3, "enseignant_nom": "Moussa Keita"})")};
    e.lignes[u("personnel")] = {
        j(R"({"id": "s1", "nom_complet": "Fanta Coulibaly", "telephone": "76 55 44 33", "email": "fanta@ecole.ml"})")};
    // The last two posts differ by an accent and by the school carried.
    e.lignes[u("postes")] = {j(R"({"id": "p1", "nom": "Comptable"})"), j(R"({"id": "p2", "nom": "Secrétaire"})"),
                             j(R"({"id": "p3", "nom": "Secretaire", "ecole": "e2"})")};
}

}  // namespace personnel_essai
