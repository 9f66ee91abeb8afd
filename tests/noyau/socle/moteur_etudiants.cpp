// CTest label: import_eleves
// The university-student engine: a line's class from its programme (by code or by name, folded)
// and its level (« L1 » and « Licence 1 » alike), in the programme's field, and the sentences of a
// programme or level that designates no class or several.
#include "noyau/importation/ecole_eleves.h"

#include "socle/valeurs.h"

#include <gtest/gtest.h>

using namespace eleves_essai;
using importation::MoteurEtudiants;

namespace {

void universite(essai::Ecole& e) {
    e.lignes[u("annees-scolaires")] = {j(R"({"id": "a1", "libelle": "2025-2026", "date_debut": "2025-09-01"})")};
    // Once folded, the code of pg, the name of px and the code of py all read « lic gen », which
    // makes that key ambiguous. The full name of pg stays unique and still finds it. The last
    // three programmes have no filiere.
    e.lignes[u("lmd-parcours")] = {
        j(R"({"id": "pi", "code": "LIC-INFO", "nom": "Licence Informatique", "filiere": "fi"})"),
        j(R"({"id": "pe", "code": "MAS-ECO", "nom": "Master Économie", "filiere": "fe"})"),
        j(R"({"id": "pg", "code": "LIC-GEN", "nom": "Licence générale"})"),
        j(R"({"id": "px", "code": "LIC-X", "nom": "lic gen"})"),
        j(R"({"id": "py", "code": "LIC GEN", "nom": "Autre"})")};
    // The level names mix the short and the long form on purpose of the cases below: « L2 » and «
    // Licence 2 » in the field fi are two classes of one level. That field has no Master 1, and fe
    // has one class for each of its levels.
    e.lignes[u("classes")] = {
        j(R"({"id": "ci1", "nom": "L1 Info", "annee_scolaire": "a1", "niveau_nom": "Licence 1", "filiere": "fi"})"),
        j(R"({"id": "ci2a", "nom": "L2 Info A", "annee_scolaire": "a1", "niveau_nom": "L2", "filiere": "fi"})"),
        j(R"({"id": "ci2b", "nom": "L2 Info B", "annee_scolaire": "a1", "niveau_nom": "Licence 2", "filiere": "fi"})"),
        j(R"({"id": "ce1", "nom": "M1 Éco", "annee_scolaire": "a1", "niveau_nom": "Master 1", "filiere": "fe"})"),
        j(R"({"id": "ce2", "nom": "L1 Éco", "annee_scolaire": "a1", "niveau_nom": "L1", "filiere": "fe"})")};
}

}  // namespace

TEST(MoteurEtudiants, LaClasseDuParcoursEtDuNiveau) {
    essai::Ecole ecole;
    universite(ecole);
    MoteurEtudiants moteur(ecole.connu, u("a1"));
    const QStringList colonnes{u("nom"), u("prenom"), u("sexe"), u("parcours"), u("niveau"), u("classe")};
    struct Cas {
        const char* parcours;
        const char* niveau;
        const char* classe;
        const char* trouvee;  // the class found, or none
        const char* erreur;
    };
    // The match rests on the field and the level only. « MAS-ECO » with « Licence 1 » gives the
    // field fe and the level L1, hence ce2, although the programme is a master's.
    const Cas cas[] = {
        {"LIC-INFO", "L1", "", "ci1", ""},
        {"licence informatique", "Licence 1", "", "ci1", ""},
        {"lic-info", "l1", "", "ci1", ""},
        {"MAS-ECO", "Licence 1", "", "ce2", ""},
        // A named class wins; the wrong programme goes unnoticed.
        {"N'IMPORTE", "L9", "M1 Éco", "ce1", ""},
        {"LIC-INFO", "", "", nullptr, "Le parcours et le niveau vont ensemble : donnez les deux, ou la classe."},
        {"", "L1", "", nullptr, "Le parcours et le niveau vont ensemble : donnez les deux, ou la classe."},
        {"DROIT", "L1", "", nullptr,
         "Le parcours « DROIT » n'existe pas. Parcours connus sur ce poste : LIC GEN, LIC-GEN, LIC-INFO, LIC-X, "
         "MAS-ECO."},
        // Two programmes share the key « lic gen ».
        {"Lic-Gen", "L1", "", nullptr,
         "Le parcours « Lic-Gen » n'existe pas. Parcours connus sur ce poste : LIC GEN, LIC-GEN, LIC-INFO, LIC-X, "
         "MAS-ECO."},
        {"LIC-INFO", "L2", "", nullptr,
         "Plusieurs classes de L2 LIC-INFO en 2025-2026 (L2 Info A, L2 Info B) : donnez la classe."},
        {"LIC-INFO", "Master 1", "", nullptr, "Aucune classe de Master 1 pour le parcours LIC-INFO en 2025-2026."},
        // Without a field, every class of the level.
        {"Licence generale", "L1", "", nullptr,
         "Plusieurs classes de L1 LIC-GEN en 2025-2026 (L1 Info, L1 Éco) : donnez la classe."},
    };
    QList<Rangee> rangees;
    // One row for each case, in the same order, so the index k below serves both the lines and the
    // cases. The cells must follow the order of colonnes.
    for (const Cas& c : cas) rangees << Rangee{u("Sow"), u("Awa"), u("F"), u(c.parcours), u(c.niveau), u(c.classe)};
    const importation::Lecture l = lire(moteur, {colonnes, rangees});
    for (int k = 0; k < l.lignes.size(); ++k) {
        SCOPED_TRACE(k);
        const Cas& c = cas[k];
        // Joining the errors compares the whole list at once: no error gives the empty text, and
        // an unexpected second error would show after the bar.
        EXPECT_EQ(l.lignes[k].erreurs.join(u(" | ")), u(c.erreur));
        const Json& classe = l.lignes[k].plan["classe"];
        // A case without a class expects an empty identifier, so a line in error must not keep one
        // of the candidate classes in its plan.
        EXPECT_EQ(c.trouvee ? u(c.trouvee) : QString(), valeurs::texte_de(classe, "id"));
    }
}

TEST(MoteurEtudiants, UnParcoursSansFiliereEtUneAnneeInconnue) {
    essai::Ecole ecole;
    universite(ecole);
    // The list is replaced by the one programme without a field, which removes the ambiguity of «
    // lic gen »: the code LIC-GEN now designates it as well as its name does.
    ecole.lignes[u("lmd-parcours")] = {j(R"({"id": "pg", "code": "LIC-GEN", "nom": "Licence générale"})")};
    const QStringList colonnes{u("nom"), u("prenom"), u("sexe"), u("parcours"), u("niveau")};
    MoteurEtudiants moteur(ecole.connu, u("a1"));
    const importation::Lecture l =
        lire(moteur, {colonnes, {{u("Sow"), u("Awa"), u("F"), u("licence generale"), u("L1")}}});
    // With no field to narrow the search, the level alone selects ci1 of fi and ce2 of fe. Two
    // candidates make an error, never a choice of the first.
    EXPECT_EQ(l.lignes[0].erreurs,
              QStringList{u("Plusieurs classes de L1 LIC-GEN en 2025-2026 (L1 Info, L1 Éco) : donnez la classe.")});
    // No row of annees-scolaires has the identifier a9. The classes all belong to a1, so none is
    // found, and the sentence says « l'année choisie » where it would otherwise give the label of
    // the year.
    MoteurEtudiants ailleurs(ecole.connu, u("a9"));
    const importation::Lecture m = lire(ailleurs, {colonnes, {{u("Sow"), u("Awa"), u("F"), u("LIC-GEN"), u("L1")}}});
    EXPECT_EQ(m.lignes[0].erreurs, QStringList{u("Aucune classe de L1 pour le parcours LIC-GEN en l'année choisie.")});
}
