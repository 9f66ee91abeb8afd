// The catalogue against the tables it is typed from: order, titles, rail groups, icons, rights,
// the lowest writing revision and the required fields of every entry.
#include "ressources.h"

#include <gtest/gtest.h>

using namespace ressources;

namespace {

// One expected row, compared field by field with the catalogue entry at the same index. Rows are
// filled by position, so the order of these fields is the order of the values in every row. The
// first four share a type, as do the two rights lists: swapping two of them still compiles and
// shows only as a failed expectation.
struct Attendu {
    const char* nom;
    const char* titre;
    const char* groupe;
    const char* icone;
    // Compared as an ordered list, so the same rights in another sequence fail. An empty list is
    // an expectation like the others: for "classes" the catalogue's own list must be empty too.
    QStringList lecture;
    QStringList ecriture;
    // Zero in each row but "bulletins", which expects 39.
    int revision;
    // Keys of the required fields only, in the order in which the entry declares its fields.
    // Optional fields are not listed here, so adding one to a resource needs no change in this
    // table.
    QStringList requis;
};

// The position of a row matters: row i is held against catalogue entry i. A resource added to the
// catalogue needs its row at the same place, and moving one means moving both. Titles with accents
// are plain char literals, which QString reads as UTF-8, so the encoding of this source must stay
// UTF-8.
const std::vector<Attendu> ATTENDUS = {
    {"absences",
     "Absences",
     "scolarite",
     "calendrier",
     {"vie_scolaire", "scolarite"},
     {"vie_scolaire", "scolarite"},
     0,
     {"classe", "eleve", "date"}},
    {"devoirs",
     "Devoirs",
     "scolarite",
     "carnet",
     {"vie_scolaire", "scolarite"},
     {"vie_scolaire", "scolarite"},
     0,
     {"classe", "titre", "date_remise"}},
    {"justificatifs-absence",
     "Justificatifs",
     "scolarite",
     "calendrier",
     {"vie_scolaire", "scolarite"},
     {"vie_scolaire", "scolarite"},
     0,
     {"absence", "motif"}},
    {"remises-devoir",
     "Copies rendues",
     "scolarite",
     "carnet",
     {"vie_scolaire", "scolarite"},
     {"vie_scolaire", "scolarite"},
     0,
     {"devoir", "eleve"}},
    {"seances", "Séances", "scolarite", "horloge", {"vie_scolaire", "scolarite"}, {}, 0, {}},
    {"evaluations", "Évaluations", "scolarite", "carnet", {"vie_scolaire", "scolarite"}, {}, 0, {}},
    {"notes", "Relevé de notes", "scolarite", "carnet", {"vie_scolaire", "scolarite"}, {}, 0, {}},
    {"bulletins", "Bulletins", "scolarite", "carnet", {"vie_scolaire", "scolarite"}, {"direction"}, 39, {}},
    {"eleves",
     "Élèves",
     "scolarite",
     "eleve",
     {"scolarite", "vie_scolaire", "familles", "compta_saisie", "compta_recouvrement"},
     {"scolarite"},
     0,
     {"prenom", "nom", "sexe", "date_naissance", "classe"}},
    {"parents",
     "Familles",
     "scolarite",
     "famille",
     {"familles", "scolarite", "compta_recouvrement"},
     {"familles", "scolarite"},
     0,
     {"prenom", "nom"}},
    {"inscriptions",
     "Inscriptions",
     "scolarite",
     "grille",
     {"scolarite", "compta_saisie", "compta_recouvrement"},
     {"scolarite"},
     0,
     {"eleve", "classe"}},
    {"documents-delivres",
     "Documents délivrés",
     "scolarite",
     "carnet",
     {"scolarite", "direction"},
     {"scolarite", "direction"},
     0,
     {"type_document", "eleve"}},
    {"enseignants",
     "Enseignants",
     "scolarite",
     "enseignant",
     {"scolarite", "direction", "compta_saisie", "compta_resultats"},
     {"direction", "compta_resultats"},
     0,
     {"prenom", "nom", "type_contrat"}},
    {"affectations-enseignant",
     "Affectations",
     "scolarite",
     "grille",
     {"scolarite", "direction", "vie_scolaire"},
     {"scolarite"},
     0,
     {"enseignant", "classe"}},
    {"classes", "Classes", "scolarite", "grille", {}, {"scolarite"}, 0, {"nom", "niveau", "formule_moyenne"}},
    {"creneaux",
     "Créneaux horaires",
     "scolarite",
     "calendrier",
     {},
     {"scolarite"},
     0,
     {"classe", "jour", "heure_debut", "heure_fin"}},
    {"changements-edt", "Changements d'emploi du temps", "scolarite", "calendrier", {}, {"scolarite"}, 0, {}},
    {"remplacements",
     "Remplacements",
     "scolarite",
     "calendrier",
     {},
     {"scolarite"},
     0,
     {"absent", "remplacant", "date_debut", "date_fin"}},
    {"annees-scolaires",
     "Années scolaires",
     "systeme",
     "calendrier",
     {},
     {"direction"},
     0,
     {"libelle", "date_debut", "date_fin"}},
    {"cycles", "Cycles", "systeme", "curseurs", {}, {"direction"}, 0, {"nom", "code", "ordre", "bareme_defaut"}},
    {"niveaux", "Niveaux", "systeme", "curseurs", {}, {"direction"}, 0, {"nom", "ordre", "cycle"}},
    {"filieres", "Filières", "systeme", "curseurs", {}, {"direction"}, 0, {"nom", "code", "cycle"}},
    {"matieres", "Matières", "systeme", "carnet", {}, {"direction"}, 0, {"nom", "code"}},
    {"periodes",
     "Périodes",
     "systeme",
     "calendrier",
     {},
     {"direction"},
     0,
     {"nom", "type_periode", "ordre", "date_debut", "date_fin"}},
    {"conges",
     "Vacances et congés",
     "systeme",
     "calendrier",
     {},
     {"direction"},
     0,
     {"nom", "type_conge", "date_debut", "date_fin"}},
    {"postes", "Postes", "systeme", "curseurs", {}, {"direction"}, 0, {"nom", "role"}},
    {"produits",
     "Produits et services",
     "finances",
     "billets",
     {"compta_saisie", "compta_recouvrement", "compta_resultats"},
     {"compta_resultats"},
     0,
     {"nom", "type_produit", "prix_vente"}},
    {"ventes",
     "Ventes",
     "finances",
     "billets",
     {"compta_saisie", "compta_recouvrement", "compta_resultats"},
     {"compta_saisie", "compta_resultats"},
     0,
     {"produit", "quantite", "prix_unitaire", "mode_paiement"}},
    {"encaissements",
     "Encaissements",
     "finances",
     "billets",
     {"compta_saisie", "compta_recouvrement", "compta_resultats"},
     {"compta_saisie", "compta_resultats"},
     0,
     {"inscription", "type_paiement", "montant", "annee", "mode_paiement"}},
    {"pieces-comptables",
     "Dépenses et recettes",
     "finances",
     "billets",
     {"compta_saisie", "compta_resultats"},
     {"compta_saisie", "compta_resultats"},
     0,
     {"date", "type_piece", "libelle", "montant", "mode_paiement"}},
    {"categories-depense",
     "Catégories",
     "finances",
     "curseurs",
     {"compta_saisie", "compta_recouvrement", "compta_resultats"},
     {"compta_resultats"},
     0,
     {"nom", "code", "type_categorie"}},
    {"depenses-recurrentes",
     "Dépenses récurrentes",
     "finances",
     "billets",
     {"compta_resultats"},
     {"compta_resultats"},
     0,
     {"libelle", "montant", "frequence", "jour_generation", "mode_paiement", "date_debut"}},
};

} // namespace

TEST(Catalogue, EntreesDansLOrdreAvecLeursDroitsEtChampsRequis) {
    const auto& catalogue = CATALOGUE();
    // Stops the test when the sizes differ, because the loop indexes both lists with one counter.
    // A shorter catalogue would be read past its end, and a longer one would leave its last
    // entries unchecked. The cast brings the vector's unsigned size to Qt's signed type.
    ASSERT_EQ(catalogue.size(), qsizetype(ATTENDUS.size()));
    // Walking by position rather than looking up by name is what checks the order: two swapped
    // entries fail at both of their places.
    for (size_t i = 0; i < ATTENDUS.size(); ++i) {
        const Attendu& a = ATTENDUS[i];
        const Ressource& r = catalogue[qsizetype(i)];
        // Adds the expected name to the failures of this pass only. The checks below do not stop
        // the test, so one run reports each differing field of each entry.
        SCOPED_TRACE(a.nom);
        // The place is counted from one: "absences", at index 0, is reported as place 1 and
        // "bulletins", at index 7, as place 8.
        EXPECT_EQ(r.nom, a.nom) << "à la place " << i + 1;
        EXPECT_EQ(r.titre, a.titre);
        EXPECT_EQ(r.groupe, a.groupe);
        EXPECT_EQ(r.icone, a.icone);
        EXPECT_EQ(r.droits_lecture, a.lecture);
        EXPECT_EQ(r.droits_ecriture, a.ecriture);
        EXPECT_EQ(r.revision_ecriture, a.revision);
        // Rebuilds the required keys from the entry's fields, keeping their declared order. For
        // "parents" the result must be prenom then nom; a third field made required would append
        // its key and fail the comparison.
        QStringList requis;
        for (const Champ& c : r.champs)
            if (c.requis)
                requis.append(c.cle);
        // With an empty expected list, as for "seances", this passes both when the entry has no
        // field and when none of its fields is required.
        EXPECT_EQ(requis, a.requis);
    }
}
