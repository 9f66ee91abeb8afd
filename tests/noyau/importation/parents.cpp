// CTest label: import_historique_parents
// The parents' list judged against a small mirror and run through a recording `ecrire`: the
// telephone key and when two numbers are surely one, the required contact, the children found by
// matricule or name, the same parent merged within the file, the account already held, and the
// bodies of the creation and of the updates.
#include "moteur_essai.h"
#include "regles/importation/importation_parents.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace essai;
using importation::LigneLue;
using importation::MoteurParents;

namespace {

using Rangee = QList<tableur::Valeur>;

// Nom, Prénom, Téléphone, E-mail, Lien, Enfants, Profession, Quartier, Adresse.
const importation::Association ASSOCIATION{{0, u("nom")},        {1, u("prenom")},   {2, u("telephone")},
                                           {3, u("email")},      {4, u("lien")},     {5, u("enfants")},
                                           {6, u("profession")}, {7, u("quartier")}, {8, u("adresse")}};

Rangee rangee(const char* nom, const char* prenom, const char* telephone, const char* email, const char* enfants,
              const char* profession = "", const char* quartier = "", const char* adresse = "", const char* lien = "") {
    return {u(nom), u(prenom), u(telephone), u(email), u(lien), u(enfants), u(profession), u(quartier), u(adresse)};
}

tableur::Tableau tableau(const QList<Rangee>& rangees) {
    tableur::Tableau t;
    t.entetes = {u("Nom"),     u("Prénom"),     u("Téléphone"), u("E-mail"), u("Lien"),
                 u("Enfants"), u("Profession"), u("Quartier"),  u("Adresse")};
    int numero = 2;
    for (const Rangee& r : rangees) t.lignes.append({numero++, r});
    return t;
}

struct Parents : ::testing::Test {
    Ecole ecole;
    Ecrivain ecrivain;

    Parents() {
        ecole.lignes[u("eleves")] = {
            j(R"({"id": "el1", "matricule": "MAT-001", "prenom": "Awa", "nom": "Diallo",
                  "nom_complet": "Awa Diallo"})"),
            j(R"({"id": "el2", "matricule": "MAT-002", "prenom": "Moussa", "nom": "Traoré",
                  "nom_complet": "Moussa Traoré"})"),
            j(R"({"id": "el3", "matricule": "MAT-003", "prenom": "Fanta", "nom": "Keita",
                  "nom_complet": "Fanta Keita"})"),
            j(R"({"id": "el4", "matricule": "MAT-004", "prenom": "Fanta", "nom": "Keita",
                  "nom_complet": "Fanta Keita"})"),
            j(R"({"id": 5, "matricule": "MAT-005", "prenom": "Issa", "nom": "Coulibaly",
                  "nom_complet": "Issa Coulibaly"})"),
        };
        ecole.lignes[u("parents")] = {
            j(R"({"id": "p1", "nom_complet": "Oumar Diallo", "telephone": "+223 76 00 11 22",
                  "email": "Oumar@exemple.ml", "eleves": ["el1"]})"),
            j(R"({"id": "p2", "nom_complet": "Mariam Sow", "telephone": "+225 07 12 34 56 78", "eleves": []})"),
        };
    }

    importation::Lecture analyser(MoteurParents& moteur, const QList<Rangee>& rangees) {
        return moteur.analyser(tableau(rangees), ASSOCIATION);
    }
    importation::Bilan executer(MoteurParents& moteur, importation::Lecture& l,
                                const QMap<int, QString>& actions = {}) {
        return importation::executer(moteur, l, ecrivain.fonction(), actions);
    }
    // « numero statut[ probable] action : doublon | erreurs ».
    static QStringList verdicts(const importation::Lecture& l) {
        QStringList sortie;
        for (const LigneLue& x : l.lignes)
            sortie << QString::number(x.numero) + u(" ") + x.statut + (x.probable ? u(" probable") : QString()) +
                          (x.statut == importation::DOUBLON ? u(" ") + x.action : QString()) + u(" : ") +
                          (x.erreurs.isEmpty() ? x.doublon : x.erreurs.join(u(" | ")));
        return sortie;
    }
    static QString corps(const importation::Ecriture& e) {
        return e.methode + u(" ") + e.objet + u(" ") + json::qstring(e.corps.dump());
    }
};

}  // namespace

TEST(Numero, cle_de_contact_et_meme_numero) {
    const std::vector<std::pair<Json, const char*>> cles{
        {Json("1234567"), "1234567"},
        {Json("223 761 234 567"), "61234567"},
        {Json("+223 76 12 34 56"), "76123456"},
        {Json("pas de numéro"), ""},
        {Json(""), ""},
        {Json(), ""},
        {Json(76123456), "76123456"},
        {Json(false), ""},
    };
    for (const auto& [valeur, attendu] : cles) EXPECT_EQ(importation::_numero(valeur), u(attendu)) << valeur.dump();

    struct Cas {
        const char *a, *b;
        bool meme;
    };
    const Cas CAS[] = {
        {"+22376123456", "76 12 34 56", true},        // the country code in front
        {"0612345678", "+33612345678", true},         // the trunk 0 aside
        {"0612345678", "0033 6 12 34 56 78", true},   // "00" as "+"
        {"+225 0511223344", "05 11 22 33 44", true},  // a leading 0 that belongs to the number
        {"76123456", "76123456", true},
        {"+2250712345678", "+2250112345678", false},  // same last 8 digits, two numbers
        {"0712345678", "0112345678", false},
        {"+22376123456", "+22576123456", false},  // two countries
        {"76123456", "", false},
        {"", "", false},
    };
    for (const Cas& c : CAS) {
        EXPECT_EQ(importation::meme_numero(u(c.a), u(c.b)), c.meme) << c.a << " / " << c.b;
        EXPECT_EQ(importation::meme_numero(u(c.b), u(c.a)), c.meme) << c.b << " / " << c.a;
    }
}

TEST_F(Parents, erreurs_de_contact_d_enfants_et_de_noms) {
    MoteurParents moteur(ecole.connu);
    EXPECT_TRUE(MoteurParents::DESCRIPTEUR().permis(QSet<QString>{u("familles")}));
    EXPECT_TRUE(MoteurParents::DESCRIPTEUR().permis(QSet<QString>{u("scolarite")}));
    EXPECT_FALSE(MoteurParents::DESCRIPTEUR().permis(QSet<QString>{u("finances")}));
    importation::Lecture l =
        analyser(moteur, {rangee("Ba", "Kadi", "", "", "MAT-001"), rangee("Ba", "Kadi", "12", "", "MAT-001"),
                          rangee("Ba", "Kadi", "70 10 20 30", "", "Fanta Keita, keita fanta"),
                          rangee("Ba", "Kadi", "70 10 20 31", "", "mat-003, Coulibaly Issa, Moussa Traore, Inconnu"),
                          rangee("", "", "70 10 20 32", "", ""), rangee("Ba", "Kadi", "", "kadi@exemple.ml", "")});
    EXPECT_EQ(verdicts(l),
              (QStringList{u("2 erreur : Un téléphone ou un e-mail est exigé : sans l'un des deux, le parent ne pourra "
                             "pas activer son compte."),
                           u("3 erreur : Téléphone « 12 » : 2 chiffres, ce n'est pas un numéro."),
                           u("4 erreur : « Fanta Keita » désigne plusieurs élèves : donnez le matricule. | « keita "
                             "fanta » désigne plusieurs élèves : donnez le matricule."),
                           u("5 erreur : Enfant « Inconnu » introuvable sur ce poste (ni par le matricule, ni par le "
                             "nom)."),
                           u("6 erreur : Nom : obligatoire, et vide ici. | Prénom : obligatoire, et vide ici."),
                           u("7 creer : ")}));
    // The children found are kept, in the cell's order, even on a line in error.
    QStringList ids;
    for (const Json& e : l.lignes[3].plan["enfants"]) ids << importation::_cle_id(e["id"]);
    EXPECT_EQ(ids, (QStringList{u("el3"), u("5"), u("el2")}));
    // A line in error is no first line: the later line of its telephone is judged on its own.
    importation::Lecture suite = analyser(
        moteur, {rangee("Ba", "Kadi", "70 10 20 33", "", "Inconnu"), rangee("Ba", "Kadi", "70102033", "", "")});
    EXPECT_EQ(suite.lignes[1].statut, importation::CREER);
}

TEST_F(Parents, meme_parent_dans_le_fichier_puis_creation_et_deux_mises_a_jour) {
    MoteurParents moteur(ecole.connu);
    importation::Lecture l = analyser(
        moteur,
        {rangee("Kane", "Bintou", "+223 70 00 00 01", "", "MAT-002", "Infirmière", "Badalabougou", "Rue 12", "mere"),
         rangee("Kane", "Bintou", "70 00 00 01", "bintou@exemple.ml", "mat-005, MAT-002", "", "", ""),
         // A merged line records no contact: the third line meets the first by its number.
         rangee("Kane", "B.", "00 223 70 00 00 01", "bintou@exemple.ml", "MAT-003, Moussa Traoré", "Sage-femme"),
         rangee("Kane", "Aminata", "", "aminata@exemple.ml", "")});
    const QString meme = u(" : ses enfants lui sont rattachés.");
    EXPECT_EQ(verdicts(l), (QStringList{u("2 creer : "), u("3 fusion : Même parent que la ligne 2") + meme,
                                        u("4 fusion : Même parent que la ligne 2") + meme, u("5 creer : ")}));

    const importation::Bilan b = executer(moteur, l);
    EXPECT_EQ(b.crees, 2);
    EXPECT_EQ(b.mis_a_jour, 2);
    ASSERT_EQ(ecrivain.recues.size(), 4);
    const QString id = ecrivain.recues[0].objet;
    EXPECT_EQ(QUuid::fromString(id).version(), QUuid::Random);
    EXPECT_EQ(corps(ecrivain.recues[0]),
              u("POST ") + id +
                  u(R"( {"prenom":"Bintou","nom":"Kane","email":"","telephone":"+223 70 00 00 01","lien":"mere",)"
                    R"("profession":"Infirmière","adresse":"Rue 12","quartier":"Badalabougou","numero_wave":"",)"
                    R"("eleves":["el2"]})"));
    // Each merged line sends every child met so far, once, and nothing else.
    EXPECT_EQ(corps(ecrivain.recues[1]), u("PATCH ") + id + u(R"( {"eleves":["el2","5"]})"));
    EXPECT_EQ(corps(ecrivain.recues[2]), u("PATCH ") + id + u(R"( {"eleves":["el2","5","el3"]})"));
    EXPECT_EQ(ecrivain.recues[2].affichage.dump(), R"({"eleves":["el2","5","el3"]})");
    EXPECT_EQ(ecrivain.recues[1].libelle, u("Familles : Bintou Kane"));
    EXPECT_EQ(ecrivain.recues[0].affichage.dump(),
              R"({"nom_complet":"Bintou Kane","enfants":[{"id":"el2","nom_complet":"Moussa Traoré"}],)"
              R"("eleves":["el2"],"telephone":"+223 70 00 00 01"})");
    // An empty link is a guardian's; an empty children cell an empty list.
    EXPECT_EQ(corps(ecrivain.recues[3]),
              u("POST ") + ecrivain.recues[3].objet +
                  u(R"( {"prenom":"Aminata","nom":"Kane","email":"aminata@exemple.ml","telephone":"","lien":"tuteur",)"
                    R"("profession":"","adresse":"","quartier":"","numero_wave":"","eleves":[]})"));

    // Analysed again, the lines met the first time are forgotten.
    EXPECT_EQ(verdicts(analyser(moteur, {rangee("Kane", "Bintou", "70 00 00 01", "", "")})),
              QStringList{u("2 creer : ")});
}

TEST_F(Parents, compte_deja_tenu_et_homonyme) {
    MoteurParents moteur(ecole.connu);
    importation::Lecture l =
        analyser(moteur, {rangee("Diallo", "Oumar", "76 00 11 22", "", "MAT-001"),
                          rangee("Diallo", "Oumar", "", "oumar@EXEMPLE.ml", "MAT-002, MAT-001, MAT-005", "Commerçant"),
                          rangee("Sow", "Mariam", "66 00 00 00", "", "MAT-002"),
                          // Merged into a line that is ignored: no write.
                          rangee("Diallo", "Oumar", "+22376001122", "", "MAT-003")});
    const QString compte = u("Oumar Diallo a déjà un compte (même téléphone ou e-mail)");
    EXPECT_EQ(verdicts(l),
              (QStringList{u("2 doublon ignorer : ") + compte + u(", avec ces enfants."),
                           u("3 doublon mettre_a_jour : ") + compte + u(" : 2 enfant(s) à lui rattacher."),
                           u("4 doublon probable ignorer : Doublon probable : un parent s'appelle déjà Mariam Sow "
                             "(autre téléphone ou e-mail)."),
                           u("5 fusion : Même parent que la ligne 2 : ses enfants lui sont rattachés.")}));
    EXPECT_EQ(valeurs::texte_de(*l.lignes[1].cible, "id"), u("p1"));

    // « Créer quand même » is honoured on the homonym only; the account by contact is never made twice.
    const importation::Bilan b =
        executer(moteur, l, {{3, importation::CREER_QUAND_MEME}, {4, importation::CREER_QUAND_MEME}});
    EXPECT_EQ(b.ignores, 2);
    EXPECT_EQ(b.mis_a_jour, 1);
    EXPECT_EQ(b.crees, 1);
    ASSERT_EQ(ecrivain.recues.size(), 2);
    // The account's children, then the new ones; the empty quartier and adresse erase nothing,
    // and no name, telephone, e-mail, link or Wave number is sent.
    EXPECT_EQ(corps(ecrivain.recues[0]), u(R"(PATCH p1 {"eleves":["el1","el2","5"],"profession":"Commerçant"})"));
    EXPECT_EQ(ecrivain.recues[1].methode, u("POST"));
    EXPECT_EQ(ecrivain.recues[1].corps["prenom"], "Mariam");
}

TEST_F(Parents, numeros_qui_finissent_seulement_pareil) {
    MoteurParents moteur(ecole.connu);
    // Côte d'Ivoire numbers have ten digits: the last eight of two families may agree, and two
    // numbers the library reads that only end alike are two families (a parent is his whole number).
    importation::Lecture l = analyser(moteur, {rangee("Yao", "Koffi", "+225 01 12 34 56 78", "", "MAT-002"),
                                               rangee("Kouassi", "Ama", "+225 05 11 22 33 44", "", "MAT-001"),
                                               rangee("Kouadio", "Jean", "+225 01 11 22 33 44", "", "MAT-005"),
                                               rangee("Kouassi", "Ama", "05 11 22 33 44", "", "MAT-003"),
                                               rangee("Sow", "Mariam", "0712345678", "", "MAT-004")});
    EXPECT_EQ(verdicts(l),
              (QStringList{u("2 creer : "), u("3 creer : "), u("4 creer : "),
                           u("5 fusion : Même parent que la ligne 3 : ses enfants lui sont rattachés."),
                           u("6 doublon mettre_a_jour : Mariam Sow a déjà un compte (même téléphone ou e-mail) : 1 "
                             "enfant(s) à lui rattacher.")}));
    const importation::Bilan b = executer(moteur, l, {{2, importation::CREER_QUAND_MEME}});
    EXPECT_EQ(b.crees, 3);
    ASSERT_EQ(ecrivain.recues.size(), 5);
    // Koffi Yao gets an account of his own: Mariam Sow's children list is not touched.
    EXPECT_EQ(ecrivain.recues[0].methode, u("POST"));
    EXPECT_EQ(ecrivain.recues[0].corps["eleves"].dump(), R"(["el2"])");
    EXPECT_EQ(corps(ecrivain.recues[4]), u(R"(PATCH p2 {"eleves":["el4"]})"));
}
