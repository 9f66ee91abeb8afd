// CTest label: import_eleves
// The pupil engine on small tables and a small mirror: its offer, its columns, the judgement of a
// line (year, required values, class, warnings), the recognition of a known pupil or of an earlier
// line, and the writes of a creation and an update.
#include "noyau/importation/ecole_eleves.h"

#include "socle/valeurs.h"

#include <gtest/gtest.h>

using namespace eleves_essai;
using importation::LigneLue;
using importation::MoteurEleves;

namespace {

// The order of these keys is the order of the cells that rangee returns, so a column added or
// moved here has to be added or moved there too.
const QStringList COLONNES{u("matricule"), u("nom"), u("prenom"), u("sexe"), u("date_naissance"), u("classe")};

// The parameters do not follow the columns: the date and the class come before the sex, so that
// the two values with a default stand last. A row with another sex must therefore name its class
// as well, as in rangee("", "Ndiaye", "Modou", "01/01/2014", "5e B", "M").
Rangee rangee(const char* matricule, const char* nom, const char* prenom, const char* date, const char* classe = "6e A",
              const char* sexe = "F") {
    return {u(matricule), u(nom), u(prenom), u(sexe), u(date), u(classe)};
}

// Keeps only the key of each column, in the order received, so a comparison checks both which
// columns are reported and their order.
QStringList cles(const QList<tableur::Colonne>& colonnes) {
    QStringList sortie;
    for (const auto& c : colonnes) sortie << c.cle;
    return sortie;
}

}  // namespace

TEST(MoteurEleves, OffertSaufAUneUniversiteDontToutesLesClassesSontLicenceOuMaster) {
    essai::Ecole ecole;
    // Both classes are of Licence or Master level, but this school has no row in lmd-parcours. The
    // levels alone do not withdraw the pupil engine.
    ecole.lignes[u("classes")] = {j(R"({"id": "l1", "nom": "L1 Info", "niveau_nom": "Licence 1"})"),
                                  j(R"({"id": "m2", "nom": "M2 Éco", "niveau_nom": "Master 2"})")};
    // No programme: always offered.
    EXPECT_TRUE(MoteurEleves::DESCRIPTEUR().disponible(ecole.connu));
    // The student engine is the reverse: without a programme it is not offered, whatever the
    // levels of the classes.
    EXPECT_FALSE(importation::MoteurEtudiants::DESCRIPTEUR().disponible(ecole.connu));

    struct Cas {
        const char* classe_en_plus;
        bool offert;
    };
    // One class outside Licence and Master is enough to bring the pupil engine back. A class with
    // no niveau_nom counts as such a class, so a missing level never hides the engine.
    const Cas cas[] = {{nullptr, false},
                       {R"({"id": "c", "nom": "Prépa", "niveau_nom": "Classe préparatoire"})", true},
                       {R"({"id": "c", "nom": "Sans niveau"})", true}};
    for (const Cas& c : cas) {
        // A new school for each case, otherwise the class added by one case would still be there
        // for the next.
        essai::Ecole universite;
        universite.lignes[u("lmd-parcours")] = {j(R"({"id": "p", "code": "LIC-INFO", "nom": "Licence Informatique"})")};
        universite.lignes[u("classes")] = ecole.lignes[u("classes")];
        // The null pointer stands for no added class and must not reach j, which parses its text.
        if (c.classe_en_plus) universite.lignes[u("classes")].push_back(j(c.classe_en_plus));
        SCOPED_TRACE(c.classe_en_plus ? c.classe_en_plus : "licence et master seulement");
        EXPECT_EQ(MoteurEleves::DESCRIPTEUR().disponible(universite.connu), c.offert);
        EXPECT_TRUE(importation::MoteurEtudiants::DESCRIPTEUR().disponible(universite.connu));
    }
    // No set of rights at all means permitted, whereas a set that is present must hold the right
    // one: « scolarite » passes and « comptabilite » alone does not.
    EXPECT_TRUE(MoteurEleves::DESCRIPTEUR().permis(std::nullopt));
    EXPECT_TRUE(MoteurEleves::DESCRIPTEUR().permis(QSet<QString>{u("scolarite")}));
    EXPECT_FALSE(MoteurEleves::DESCRIPTEUR().permis(QSet<QString>{u("comptabilite")}));
}

TEST(MoteurEleves, LaColonneDeClasseManqueSansClasseParDefaut) {
    essai::Ecole ecole;
    ecole_de_base(ecole);
    // The association goes from a column's position to its field. The matricule and the birth date
    // are absent too, yet they are not reported below: they are optional.
    const importation::Association sans_classe{{0, u("nom")}, {1, u("prenom")}};
    EXPECT_EQ(cles(MoteurEleves(ecole.connu, u("a1")).manquantes(sans_classe)), (QStringList{u("sexe"), u("classe")}));
    // The last argument holds the default values. A default class makes the class column
    // dispensable, and only the sex is still missing.
    EXPECT_EQ(cles(MoteurEleves(ecole.connu, u("a1"), {}, j(R"({"classe": "c6a"})")).manquantes(sans_classe)),
              QStringList{u("sexe")});
    // For the student engine the programme and the level together replace the class, so nothing is
    // missing although no class column is associated.
    const importation::Association parcours{
        {0, u("nom")}, {1, u("prenom")}, {2, u("sexe")}, {3, u("parcours")}, {4, u("niveau")}};
    EXPECT_TRUE(importation::MoteurEtudiants(ecole.connu, u("a1")).manquantes(parcours).isEmpty());
}

TEST(MoteurEleves, MatriculesIdentitesEtClasses) {
    essai::Ecole ecole;
    ecole_de_base(ecole);
    MoteurEleves moteur(ecole.connu, u("a1"));
    const importation::Lecture l =
        lire(moteur, {COLONNES,
                      {
                          rangee("m-100", "SOW", "Awa", "02/04/2013"),  // 4: the mirror pupil, by matricule
                          rangee("M-100", "Sow", "Awa", "02/04/2013"),  // 5: the same matricule again
                          rangee("M-200", "Sow", "Awa", ""),            // 6: another pupil's matricule
                          rangee("N-1", "Diop", "Ali", "15/01/2012"),   // 7: two pupils of that identity
                          rangee("", "Ndiaye", "Modou", "01/01/2014", "5e B", "M"),  // 8: new
                          rangee("", "Ndiaye", "Modou", "01/01/2014", "5e B", "M"),  // 9: the same as line 8
                          rangee("", "Ba", "Fatou", "", "5e B"),                     // 10: enrolled in that class
                          rangee("", "Ba", "Fatou", "", "6e A"),    // 11: the same name in another class
                          rangee("", "Fall", "Binta", "", "3e Z"),  // 12: no such class
                      },
                      4});
    ASSERT_EQ(l.lignes.size(), 9);
    struct Attendu {
        const char* statut;
        const char* message;
        bool probable;
    };
    // One entry for each row, in the same order. A matricule repeated in the file is an error,
    // while a repeated name and birth date is only a probable duplicate. With no birth date the
    // class decides: Fatou Ba is a probable duplicate in 5e B, where she is enrolled, and a
    // creation with a warning in 6e A.
    const Attendu attendus[] = {
        {"doublon", "Awa Sow (M-100), en 6e A", false},
        {"erreur", "Le matricule M-100 figure déjà ligne 4.", false},
        {"erreur", "Le matricule M-200 est celui de Ali Diop, pas de Awa Sow.", false},
        {"erreur", "Ali Diop existe déjà 2 fois avec cette date de naissance : donnez son matricule.", false},
        {"creer", "", false},
        {"doublon", "Même nom et même date de naissance que la ligne 8.", true},
        {"doublon",
         "Doublon probable : même nom, déjà dans la classe — Fatou Ba (—). Sans date de naissance, un homonyme ne se "
         "distingue pas.",
         true},
        {"creer", "Sans date de naissance, un homonyme ne se distingue pas.", false},
        {"erreur", "La classe « 3e Z » n'existe pas en 2025-2026. Classes de 2025-2026 : 5e B, 6e A.", false},
    };
    // The size asserted above keeps k within attendus, which has nine entries and no bounds check
    // of its own.
    for (int k = 0; k < l.lignes.size(); ++k) {
        const LigneLue& ligne = l.lignes[k];
        SCOPED_TRACE(ligne.numero);
        EXPECT_EQ(ligne.statut, u(attendus[k].statut));
        EXPECT_EQ(ligne.message(), u(attendus[k].message));
        EXPECT_EQ(ligne.probable, attendus[k].probable);
    }
    EXPECT_EQ(valeurs::texte_de(*l.lignes[0].cible, "id"), u("p1"));
    EXPECT_EQ(l.lignes[5].cible_ligne, 8);
    EXPECT_EQ(valeurs::texte_de(*l.lignes[6].cible, "id"), u("p4"));
    // The plan carries the class row itself, found from the name « 5e B », and not the text of the
    // cell.
    EXPECT_EQ(valeurs::texte_de(l.lignes[4].plan["classe"], "id"), u("c5b"));

    // An analysis again remembers nothing of the first one.
    const importation::Lecture encore = lire(moteur, {COLONNES, {rangee("M-100", "Sow", "Awa", "")}, 5});
    // Had the matricule met in the first analysis been kept, this line would be an error of the «
    // figure déjà » kind instead of a duplicate of the mirror's pupil.
    EXPECT_EQ(encore.lignes[0].statut, u("doublon"));
}

TEST(MoteurEleves, SansAnneeUneSeuleErreurEtSansClasseLaPhraseDeLaClasse) {
    essai::Ecole ecole;
    ecole_de_base(ecole);
    // An empty year identifier stops the judgement before anything else. The blank row does not
    // list its required values, and the row of the known pupil M-100 gets neither a warning nor a
    // target.
    MoteurEleves sans_annee(ecole.connu, u(""));
    const importation::Lecture l =
        lire(sans_annee, {COLONNES, {rangee("", "", "", "", ""), rangee("M-100", "Sow", "Awa", "")}});
    for (const LigneLue& ligne : l.lignes) {
        EXPECT_EQ(ligne.erreurs, QStringList{u("Aucune année scolaire choisie.")});
        EXPECT_TRUE(ligne.avertissements.isEmpty());
        EXPECT_FALSE(ligne.cible.has_value());
    }

    MoteurEleves moteur(ecole.connu, u("a1"));
    // Only the surname is filled. The errors come in the order first name, sex, class, and the
    // class sentence adds that no default was chosen.
    const importation::Lecture v = lire(moteur, {COLONNES, {rangee("", "Kane", "", "", "", "")}});
    EXPECT_EQ(v.lignes[0].erreurs,
              (QStringList{u("Prénom : obligatoire, et vide ici."), u("Sexe : obligatoire, et vide ici."),
                           u("Classe : obligatoire, et vide ici (aucune classe par défaut n'a été choisie pour "
                             "2025-2026).")}));
    // A default class of no class of the year: no class, no error.
    MoteurEleves defaut(ecole.connu, u("a1"), {}, j(R"({"classe": "inconnue"})"));
    const importation::Lecture d = lire(defaut, {COLONNES, {rangee("", "Kane", "Awa", "01/02/2014", "")}});
    EXPECT_EQ(d.lignes[0].statut, u("creer"));
    // The line is still to be created, with a null class in its plan: code that reads the plan
    // must accept a class that is null.
    EXPECT_TRUE(d.lignes[0].plan["classe"].is_null());
}

TEST(MoteurEleves, LesEcrituresDUneCreationEtDUneMiseAJour) {
    essai::Ecole ecole;
    ecole_de_base(ecole);
    MoteurEleves moteur(ecole.connu, u("a1"));
    importation::Lecture l =
        lire(moteur, {{u("nom"), u("prenom"), u("sexe"), u("classe"), u("tuteur_nom"), u("tuteur_telephone")},
                      {{u("Kane"), u("Awa"), u("F"), u("6e A"), u(""), u("77 123 45 67")},
                       {u("Kane"), u("Awa"), u("F"), u("6e A"), u("Ousmane Kane"), u("")}}});
    EXPECT_EQ(l.lignes[0].avertissements,
              (QStringList{u("Sans date de naissance, un homonyme ne se distingue pas."),
                           u("Un téléphone de tuteur sans nom de tuteur : le compte famille n'est pas créé.")}));
    essai::Ecrivain ecrivain;
    // The second line updates the pupil the first one created.
    l.lignes[1].statut = importation::DOUBLON;
    l.lignes[1].cible_ligne = 2;
    const importation::Bilan b =
        importation::executer(moteur, l, ecrivain.fonction(), {{3, importation::METTRE_A_JOUR}});
    ASSERT_EQ(ecrivain.recues.size(), 2);
    const importation::Ecriture& creation = ecrivain.recues[0];
    EXPECT_EQ(creation.methode, u("POST"));
    EXPECT_EQ(creation.libelle, u("Élèves : Awa Kane"));
    // A creation sends the text fields that the table lacks as empty strings, but leaves out the
    // birth date altogether. The telephone loses its spaces: « 77 123 45 67 » becomes « 771234567
    // ».
    EXPECT_EQ(creation.corps,
              j(R"({"prenom": "Awa", "nom": "Kane", "sexe": "F", "lieu_naissance": "", "nationalite": "",
                    "matricule": "", "adresse": "", "classe": "c6a", "annee_scolaire": "a1", "tuteur_nom": "",
                    "tuteur_lien": "", "tuteur_telephone": "771234567", "tuteur_quartier": "",
                    "date_inscription": "2025-09-01"})"));
    // The display values travel beside the body and not in it: readable labels such as « Féminin »
    // for the code F.
    EXPECT_EQ(creation.affichage, j(R"({"nom_complet": "Awa Kane", "classe_nom": "6e A", "sexe_libelle": "Féminin",
                                         "etat_libelle": "Actif", "is_active": true})"));
    const importation::Ecriture& maj = ecrivain.recues[1];
    EXPECT_EQ(maj.methode, u("PATCH"));
    EXPECT_EQ(maj.objet, creation.objet);
    // The guardian's name split by the import and sent with its surname in capitals, so that the
    // server's rule reads it the same way.
    EXPECT_EQ(maj.corps, j(R"({"prenom": "Awa", "nom": "Kane", "sexe": "F", "classe": "c6a", "annee_scolaire": "a1",
                               "tuteur_nom": "Ousmane KANE"})"));
    EXPECT_EQ(b.crees, 1);
    EXPECT_EQ(b.mis_a_jour, 1);
}
