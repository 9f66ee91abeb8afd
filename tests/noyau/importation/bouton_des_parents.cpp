// CTest label: noms_comme_on_les_ecrit
// The parents import's button counts every line the run will write, the lines « Rattachée » to
// an earlier line of the file included (and those joined to a line passed over, which write
// nothing, left out), whatever is chosen for the accounts already held: the count it shows equals
// the writes the run hands over.
#include "moteur_essai.h"
#include "regles/importation/importation_parents.h"

#include <gtest/gtest.h>

using namespace essai;

TEST(BoutonDesParents, LeNombreDuBoutonEstCeluiDesEcritures) {
    using Rangee = QList<tableur::Valeur>;
    const auto rangee = [](const char* nom, const char* prenom, const char* telephone, const char* enfants) {
        return Rangee{u(nom), u(prenom), u(telephone), u(enfants)};
    };
    // A known family with one child already hers, the same mother again (a child of hers and a new
    // one), a new family on two lines, and a line in error.
    const QList<Rangee> rangees{
        rangee("Diallo", "Oumar", "+223 76 00 11 22", "MAT-001"),  // held already, nothing new
        rangee("Diallo", "Oumar", "76 00 11 22", "MAT-002"),       // « Rattachée » to the line above
        rangee("Thiaw", "Aminata", "+223 66 10 20 30", "MAT-003"),
        rangee("THIAW", "Aminata", "66 10 20 30", "MAT-004"),  // « Rattachée »
        rangee("Sow", "Mariam", "+223 65 40 50 60", "MAT-005, MAT-001"),
        rangee("Sow", "Mariam", "65 40 50 60", "MAT-003"),  // « Rattachée »
        rangee("Keïta", "", "", "MAT-009"),                 // in error
    };
    for (const QString& defaut : {QString(), importation::IGNORER, importation::METTRE_A_JOUR}) {
        SCOPED_TRACE(defaut.toStdString());
        Ecole ecole;
        ecole.lignes[u("eleves")] = {
            j(R"({"id": "el1", "matricule": "MAT-001", "prenom": "Awa", "nom": "Diallo", "nom_complet": "Awa Diallo"})"),
            j(R"({"id": "el2", "matricule": "MAT-002", "prenom": "Ali", "nom": "Diallo", "nom_complet": "Ali Diallo"})"),
            j(R"({"id": "el3", "matricule": "MAT-003", "prenom": "Issa", "nom": "Thiaw", "nom_complet": "Issa Thiaw"})"),
            j(R"({"id": "el4", "matricule": "MAT-004", "prenom": "Awa", "nom": "Thiaw", "nom_complet": "Awa Thiaw"})"),
            j(R"({"id": "el5", "matricule": "MAT-005", "prenom": "Fanta", "nom": "Sow", "nom_complet": "Fanta Sow"})")};
        ecole.lignes[u("parents")] = {j(R"({"id": "p1", "nom_complet": "Oumar Diallo", "prenom": "Oumar",
                                            "nom": "Diallo", "telephone": "+223 76 00 11 22", "eleves": ["el1"]})")};
        importation::MoteurParents moteur(ecole.connu);
        tableur::Tableau t;
        t.entetes = {u("Nom"), u("Prénom"), u("Téléphone"), u("Enfants")};
        int numero = 2;
        for (const Rangee& r : rangees) t.lignes.append({numero++, r});
        importation::Lecture l = moteur.analyser(
            t, importation::Association{{0, u("nom")}, {1, u("prenom")}, {2, u("telephone")}, {3, u("enfants")}});
        ASSERT_EQ(l.lignes.size(), rangees.size());
        int rattachees = 0;
        for (const importation::LigneLue& x : l.lignes) rattachees += x.statut == importation::FUSION;
        EXPECT_EQ(rattachees, 3);
        const int annonce = importation::lignes_a_ecrire(l, {}, defaut);
        Ecrivain ecrivain;
        const importation::Bilan b = importation::executer(moteur, l, ecrivain.fonction(), {}, defaut);
        // Each line written once: the count the button shows is the run's.
        EXPECT_EQ(annonce, ecrivain.recues.size()) << ecrivain.libelles().join(u(" | ")).toStdString();
        EXPECT_EQ(annonce, b.crees + b.mis_a_jour);
        EXPECT_EQ(b.erreurs, 1);
        // The lines « Rattachée » to a line written are written: each new family made, then
        // joined.
        for (const char* famille : {"Familles : Aminata Thiaw", "Familles : Mariam Sow"})
            EXPECT_EQ(ecrivain.libelles().count(u(famille)), 2) << ecrivain.libelles().join(u(" | ")).toStdString();
    }
}
