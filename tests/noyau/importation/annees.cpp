// CTest label: import_analyse
// Years, classes and identifiers of a line: the year a cell names, the class of a year a name typed
// by hand finds (or the sentence saying why none), the close-name measure, and the identifier a
// write carries.
#include "noyau/importation/moteur_essai.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace essai;
using importation::LigneLue;

namespace {

// The school must be declared before the engine, which is built from it: members are constructed
// in the order they are declared. The engine's second argument is the chosen year.
struct Annees : ::testing::Test {
    Ecole ecole;
    MoteurEssai moteur{ecole.connu, u("a23")};

    // This runs after the engine is built, so the engine has to read the rows when asked, not at
    // construction. A test that changes classes must do so before its first question about the
    // year, since the index is then kept.
    void SetUp() override {
        // Out of order on purpose: the messages list them by start date.
        ecole.lignes[u("annees-scolaires")] = {
            j(R"({"id": "a23", "libelle": "2023-2024", "date_debut": "2023-09-01"})"),
            j(R"({"id": "a22", "libelle": "2022-2023", "date_debut": "2022-09-01"})")};
        // The name 6e A exists in both years on purpose: only the year tells c1 from c3.
        ecole.lignes[u("classes")] = {j(R"({"id": "c1", "nom": "6e A", "annee_scolaire": "a23"})"),
                                      j(R"({"id": "c2", "nom": "5e B", "annee_scolaire": "a23"})"),
                                      j(R"({"id": "c3", "nom": "6e A", "annee_scolaire": "a22"})")};
    }

    // Returns the identifier of the class found, or an empty text when there is none; any refusal
    // sentence fails the test along with the name typed.
    QString classe_trouvee(const QString& nom, const QString& annee = u("a23")) {
        const auto [classe, message] = moteur.trouver_classe(nom, annee);
        EXPECT_EQ(message, QString()) << nom.toStdString();
        return classe ? valeurs::texte_de(*classe, "id") : QString();
    }
    // The opposite check: finding a class is the failure here, and the sentence is handed back for
    // comparison.
    QString refus_de_classe(const QString& nom, const QString& annee = u("a23")) {
        const auto [classe, message] = moteur.trouver_classe(nom, annee);
        EXPECT_FALSE(classe.has_value()) << nom.toStdString();
        return message;
    }
};

}  // namespace

TEST_F(Annees, une_annee_par_son_libelle_ou_sa_fin) {
    struct Cas {
        tableur::Valeur cellule;
        const char* id;
    };
    // A lone year names the school year that ends in it: 2024 finds 2023-2024, and 2023 finds
    // 2022-2023 although 2023-2024 also holds it. The number 2024, as a spreadsheet cell gives it,
    // must act like the text.
    const Cas cas[] = {{u("2023-2024"), "a23"}, {u("2023/2024"), "a23"}, {u("23-24"), "a23"}, {u("2023 - 2024"), "a23"},
                       {u("2024"), "a23"},      {u("2023"), "a22"},      {2024LL, "a23"}};
    for (const Cas& c : cas) {
        const auto [annee, message] = moteur.trouver_annee(c.cellule);
        // This one has to stop the test, because the next line dereferences the year.
        ASSERT_TRUE(annee.has_value()) << tableur::texte(c.cellule).toStdString();
        EXPECT_EQ(valeurs::texte_de(*annee, "id"), u(c.id));
        EXPECT_EQ(message, QString());
    }
    EXPECT_EQ(moteur.trouver_annee(QString()).second, u("Année scolaire : obligatoire, et vide ici."));
    EXPECT_EQ(moteur.trouver_annee(u("  ")).second, u("Année scolaire : obligatoire, et vide ici."));
    // The rows hold a23 before a22, yet the sentence lists 2022-2023 first.
    const QString inconnue = u("L'année « 2030 » n'existe pas pour l'école (années connues sur ce poste : "
                               "2022-2023, 2023-2024).");
    EXPECT_EQ(moteur.trouver_annee(u("2030")).second, inconnue);
    EXPECT_FALSE(moteur.trouver_annee(u("2030")).first.has_value());
}

TEST_F(Annees, deux_libelles_d_une_cle_ou_aucune_annee) {
    // Both 2023-2024 and 2023/2024 now answer to 23-24. Neither is picked: the cell is treated as
    // unknown, and the list shows the two labels, the later start date last.
    ecole.lignes[u("annees-scolaires")].push_back(
        j(R"({"id": "b23", "libelle": "2023/2024", "date_debut": "2023-10-01"})"));
    const auto [annee, message] = moteur.trouver_annee(u("23-24"));
    EXPECT_FALSE(annee.has_value());
    EXPECT_EQ(message, u("L'année « 23-24 » n'existe pas pour l'école (années connues sur ce poste : "
                         "2022-2023, 2023-2024, 2023/2024)."));
    Ecole vide;
    MoteurEssai sans_annee(vide.connu);
    EXPECT_EQ(sans_annee.trouver_annee(u("2024")).second,
              u("L'année « 2024 » n'existe pas pour l'école (années connues sur ce poste : aucune)."));
    // The label is looked up by identifier; an empty or unknown one gives a phrase that can stand
    // in a sentence instead of an error.
    EXPECT_EQ(moteur.libelle_annee(u("a22")), u("2022-2023"));
    EXPECT_EQ(moteur.libelle_annee(QString()), u("l'année choisie"));
    EXPECT_EQ(moteur.libelle_annee(u("zz")), u("l'année choisie"));
}

TEST_F(Annees, une_classe_ecrite_a_la_main) {
    // Case, accents, hyphens and spaces do not count, and the ordinal ending may be long, short or
    // left out: six spellings, one class.
    for (const char* nom : {"6e A", "6ème A", "6e a", "6EME-A", "6A", "6 A"})
        EXPECT_EQ(classe_trouvee(u(nom)), u("c1"));
    EXPECT_EQ(classe_trouvee(u("6eme a"), u("a22")), u("c3"));
    // The exact key wins over a lax key two classes share (a new mirror: the first is read once).
    Ecole autre;
    autre.lignes[u("classes")] = ecole.lignes[u("classes")];
    autre.lignes[u("classes")].push_back(j(R"({"id": "c4", "nom": "6A", "annee_scolaire": "a23"})"));
    MoteurEssai neuf(autre.connu);
    EXPECT_EQ(valeurs::texte_de(*neuf.trouver_classe(u("6e A"), u("a23")).first, "id"), u("c1"));
    // With a class named 6A present, 6 A matches its exact key and finds c4; the lax key would fit
    // both 6e A and 6A and could not decide.
    EXPECT_EQ(valeurs::texte_de(*neuf.trouver_classe(u("6 A"), u("a23")).first, "id"), u("c4"));
    // The index is built on the first question and kept.
    EXPECT_EQ(&moteur.classes(u("a23")), &moteur.classes(u("a23")));
    // Only c1 and c2 belong to a23; c3 has the same name as c1 but stays out of this index.
    EXPECT_EQ(moteur.classes(u("a23")).toutes.size(), 2u);
}

TEST_F(Annees, une_classe_ambigue_absente_ou_proche) {
    // 6ème A and 6e A share even the exact key, so typing 6e a can no longer choose, and the
    // sentence quotes both names as they are stored.
    ecole.lignes[u("classes")].push_back(j(R"({"id": "c5", "nom": "6ème A", "annee_scolaire": "a23"})"));
    EXPECT_EQ(refus_de_classe(u("6e a")),
              u("« 6e a » désigne plusieurs classes en 2023-2024 (6e A, 6ème A) : écrivez le nom exact."));
    EXPECT_EQ(refus_de_classe(u("6e Z")),
              u("La classe « 6e Z » n'existe pas en 2023-2024. Vouliez-vous dire « 6e A » ?"));
    // Terminale is close to no class, so the sentence lists the year's classes, sorted by name,
    // instead of suggesting one.
    EXPECT_EQ(refus_de_classe(u("Terminale")),
              u("La classe « Terminale » n'existe pas en 2023-2024. Classes de 2023-2024 : 5e B, 6e A, 6ème A."));
    EXPECT_EQ(
        refus_de_classe(u("6e A"), u("a99")),
        u("La classe « 6e A » n'existe pas en l'année choisie : aucune classe de cette année n'est sur ce poste."));
}

TEST_F(Annees, la_liste_des_classes_au_dela_de_dix) {
    auto& classes = ecole.lignes[u("classes")];
    classes.clear();
    // Exactly ten classes, numbered 10 to 19: the list is still complete and ends with a plain
    // full stop.
    for (int n = 10; n < 20; ++n) {
        classes.push_back({{"id", n}, {"nom", ("Salle " + std::to_string(n)).c_str()}, {"annee_scolaire", "a23"}});
    }
    const QString dix = u("Salle 10, Salle 11, Salle 12, Salle 13, Salle 14, Salle 15, Salle 16, Salle 17, Salle 18, "
                          "Salle 19");
    EXPECT_EQ(refus_de_classe(u("CP")),
              u("La classe « CP » n'existe pas en 2023-2024. Classes de 2023-2024 : ") + dix + u("."));
    Ecole autre;
    // A second engine is needed because the first has already built its index for a23 and would
    // not see the eleventh class.
    autre.lignes = ecole.lignes;
    autre.lignes[u("classes")].push_back({{"id", 20}, {"nom", "Salle 20"}, {"annee_scolaire", "a23"}});
    MoteurEssai onze(autre.connu);
    // With eleven classes the first ten are named, Salle 20 is left out, and an ellipsis before
    // the full stop shows the cut.
    EXPECT_EQ(onze.trouver_classe(u("CP"), u("a23")).second,
              u("La classe « CP » n'existe pas en 2023-2024. Classes de 2023-2024 : ") + dix + u("…."));
}

TEST(NomProche, rapport_et_egalites) {
    struct Cas {
        const char* a;
        const char* b;
        double rapport;
    };
    // The longest block is taken first, the earliest in the first text: the measure is not
    // symmetric; characters are code points.
    const Cas cas[] = {{"tide", "diet", 0.25}, {"diet", "tide", 0.5},  {"abxcd", "abcd", 8.0 / 9.0},
                       {"", "", 1.0},          {"6e A", "6e Z", 0.75}, {"\U0001D49Cb", "\U0001D49Cc", 0.5},
                       {"6e A", "6e a", 0.75}, {"abc", "", 0.0}};
    for (const Cas& c : cas) EXPECT_DOUBLE_EQ(importation::similarite(u(c.a), u(c.b)), c.rapport) << c.a << " " << c.b;
    // On equal measures the last in code-point order; below 0.6 nothing.
    EXPECT_EQ(importation::nom_proche(u("6e D"), {u("6e C"), u("6e B")}), u("6e C"));
    // The same names in the other order give the same answer, so the order of the candidates does
    // not matter.
    EXPECT_EQ(importation::nom_proche(u("6e D"), {u("6e B"), u("6e C")}), u("6e C"));
    // 6e DD shares four characters, 8 / 9, against 6 / 8 for 6e B.
    EXPECT_EQ(importation::nom_proche(u("6e D"), {u("6e B"), u("6e DD")}), u("6e DD"));
    // CP has no character in common with either name, so the measure is 0 and no name is proposed.
    EXPECT_EQ(importation::nom_proche(u("CP"), {u("6e B"), u("5e A")}), QString());
}

TEST(Identifiants, nouveaux_et_designes) {
    Ecole ecole;
    MoteurEssai moteur(ecole.connu);
    LigneLue ligne;
    const QString premier = moteur.nouvel_identifiant(ligne);
    const QString second = moteur.nouvel_identifiant(ligne);
    // The pattern also fixes the version digit 4 and a variant digit among 8, 9, a and b, in lower
    // case.
    const QRegularExpression UUID4(u("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    EXPECT_TRUE(UUID4.match(premier).hasMatch()) << premier.toStdString();
    EXPECT_TRUE(UUID4.match(second).hasMatch()) << second.toStdString();
    EXPECT_NE(premier, second);
    // Each call draws a new identifier and replaces the one in the line's plan, so calling twice
    // for one line loses the first.
    EXPECT_EQ(ligne.plan["identifiant"], json::depuis(second));

    LigneLue ecrite, jamais, vers_ecrite, vers_jamais, connue, rien;
    ecrite.numero = 2;
    jamais.numero = 3;
    const QString cree = moteur.nouvel_identifiant(ecrite);
    vers_ecrite.cible_ligne = 2;
    vers_jamais.cible_ligne = 3;
    // A target already known carries its own identifier, here a number, which must come out as the
    // text 12.
    connue.cible = j(R"({"id": 12, "nom": "Awa Diallo"})");
    const importation::LignesDeLaLecture lignes{{2, &ecrite}, {3, &jamais}};
    EXPECT_EQ(moteur.identifiant_de(vers_ecrite, lignes), cree);
    EXPECT_EQ(moteur.identifiant_de(vers_jamais, lignes), QString());
    EXPECT_EQ(moteur.identifiant_de(connue, lignes), u("12"));
    // With neither a known target nor a designated line there is nothing to look up, and the
    // answer is empty.
    EXPECT_EQ(moteur.identifiant_de(rien, lignes), QString());
    // A line designating a number the map does not hold designates nothing.
    LigneLue perdue;
    perdue.cible_ligne = 40;
    EXPECT_EQ(moteur.identifiant_de(perdue, lignes), QString());
}
