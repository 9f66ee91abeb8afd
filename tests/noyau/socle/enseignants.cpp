// CTest label: import_personnel
// The teacher engine: subjects found by name, plural, code or a prefix of one subject; the classes
// cell read into posts and checked against the earlier lines; the column withheld without
// `scolarite`; a teacher imported again posts none of the posts it already holds.
#include "noyau/importation/ecole_personnel.h"

#include "socle/valeurs.h"

#include <gtest/gtest.h>

using namespace personnel_essai;
using importation::LigneLue;
using importation::MoteurEnseignants;

namespace {

// prof() fills its cells in this order, so a key added, moved or removed here needs the same
// change there, or values land under the wrong heading.
const QStringList COLONNES{u("nom"),      u("prenom"),      u("telephone"), u("type_contrat"), u("salaire_mensuel"),
                           u("matieres"), u("affectations")};

// Builds one row with a fixed contract and salary, so the cases differ only in name, phone,
// subjects and classes. An argument left out gives an empty cell.
Rangee prof(const char* nom, const char* prenom, const char* matieres = "", const char* classes = "",
            const char* telephone = "") {
    return {u(nom), u(prenom), u(telephone), u("Salarié"), u("150000"), u(matieres), u(classes)};
}

// Filled on construction, so every test starts from the same school. It is declared before the
// engine built on its `connu`, and is therefore destroyed after it.
struct Ecole : essai::Ecole {
    Ecole() { ecole_de_base(*this); }
};

// (class id, subject id or "") of each post of the line's plan.
QStringList postes(const LigneLue& ligne) {
    QStringList sortie;
    // Each post is a pair: the class, then the subject or null. The null test has to come first
    // because value() throws on a null Json; a post without subject comes out as "c6a/".
    for (const Json& p : valeurs::champ(ligne.plan, "affectations"))
        sortie << importation::_cle_id(p.at(0).value("id", Json())) + u("/") +
                      importation::_cle_id(p.at(1).is_null() ? Json() : p.at(1).value("id", Json()));
    return sortie;
}

}  // namespace

TEST(MoteurEnseignants, TrouveUneMatiereParSonNomSonPlurielSonCodeOuLeDebutDUneSeule) {
    struct Cas {
        const char* ecrit;
        const char* id;  // "" for not found
    };
    // Case and accents do not matter ("mathematiques", "hg"). "Hist" is enough to reach subject 4,
    // while "Mathe" and "Phi" are expected to find nothing, like the unknown "Chimie".
    const Cas cas[] = {{"Mathématiques", "1"},
                       {"mathematiques", "1"},
                       {"Physiques", "2"},
                       {"Philosophies", "3"},
                       {"PC", "2"},
                       {"hg", "4"},
                       {"Hist", "4"},
                       {"Histo", "4"},
                       {"Mathe", ""},
                       {"Phi", ""},
                       {"Chimie", ""}};
    Ecole ecole;
    MoteurEnseignants moteur(ecole.connu);
    // The test calls matiere() directly instead of going through lire(), so it prepares the engine
    // itself before the first search.
    moteur.preparer();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.ecrit);
        // A new line for each spelling: matiere() writes its error on the line it is given, and an
        // error left by one case would spoil the next.
        LigneLue ligne;
        const std::optional<Json> m = moteur.matiere(ligne, u(c.ecrit));
        // A miss is reported twice, by the empty result and by one error quoting the text as
        // written. A hit must leave the line without error.
        if (*c.id) {
            ASSERT_TRUE(m);
            EXPECT_EQ(importation::_cle_id(m->value("id", Json())), u(c.id));
            EXPECT_TRUE(ligne.erreurs.isEmpty());
        } else {
            EXPECT_FALSE(m);
            EXPECT_EQ(ligne.erreurs, QStringList{u("La matière « ") + u(c.ecrit) + u(" » n'existe pas sur ce poste.")});
        }
    }
}

TEST(MoteurEnseignants, LaCelluleDesClassesDonneSesPostesDansLOrdre) {
    struct Cas {
        const char* matieres;
        const char* classes;
        QStringList attendus;
    };
    // A class is followed by its subjects after a colon or in brackets, and classes are separated
    // by ";" or "|". Classes named alone take every subject of the `matieres` cell, class by
    // class: two classes and two subjects give four posts. With no subject in either cell, each
    // class gives one post without subject. "5e B :" names none after its colon, so it falls back
    // on MATH.
    const Cas cas[] = {
        {"", "6e A : Mathématiques ; 5e B : Mathématiques, Physique", {u("c6a/1"), u("c5b/1"), u("c5b/2")}},
        {"", "6e A : Mathématiques | 5e B (Mathématiques, Physique)", {u("c6a/1"), u("c5b/1"), u("c5b/2")}},
        {"Mathématiques, Physique", "6e A, 5e B", {u("c6a/1"), u("c6a/2"), u("c5b/1"), u("c5b/2")}},
        {"", "6e A, 5e B", {u("c6a/"), u("c5b/")}},
        {"MATH", "5e B :", {u("c5b/1")}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.classes);
        // School and engine are rebuilt for each case, since several cases give out Mathématiques
        // in 6e A and a post already taken is an error.
        Ecole ecole;
        MoteurEnseignants moteur(ecole.connu, u("a1"));
        importation::Lecture lecture = lire(moteur, {COLONNES, {prof("Sangaré", "Issa", c.matieres, c.classes)}});
        LigneLue& ligne = lecture.lignes[0];
        EXPECT_TRUE(ligne.erreurs.isEmpty()) << ligne.message().toStdString();
        EXPECT_EQ(postes(ligne), c.attendus);
        // The teacher's write, then one assignment per post, designating the teacher.
        const QList<importation::Ecriture> gestes = moteur.ecritures(ligne, importation::CREER);
        // Three posts make four writes. The assertion stops the test before the loop reads past
        // the end, and write k goes with the expected post k - 1.
        ASSERT_EQ(gestes.size(), c.attendus.size() + 1);
        for (qsizetype k = 1; k < gestes.size(); ++k) {
            EXPECT_EQ(gestes[k].ressource, u("affectations-enseignant"));
            // The assignment names its teacher by the `objet` of the first write, which is why the
            // teacher must come first in the list.
            EXPECT_EQ(gestes[k].corps.value("enseignant", ""), gestes[0].objet.toStdString());
            // For a post without subject the `matiere` key is absent, not null or empty.
            EXPECT_EQ(gestes[k].corps.contains("matiere"), !c.attendus[k - 1].endsWith(u'/'));
        }
    }
}

// Three engines read on the same school: one with a year, one without, one with a year and a
// restricted set of roles.
TEST(MoteurEnseignants, UnPosteDejaNommeUneAnneeAbsenteEtLaColonneRetenue) {
    Ecole ecole;
    {
        MoteurEnseignants moteur(ecole.connu, u("a1"));
        QList<Rangee> rangees;
        rangees << prof("Sangaré", "Issa", "", "6e A : Mathématiques");
        // Four teachers without classes separate the two rivals, so that the line number expected
        // differs from the row's index.
        for (const char* nom : {"Bah", "Cissé", "Dicko", "Fofana"}) rangees << prof(nom, "Ali");
        rangees << prof("Guindo", "Ali", "", "6e A : Mathématiques");
        const importation::Lecture lecture = lire(moteur, {COLONNES, rangees, 4});
        EXPECT_TRUE(lecture.lignes[0].erreurs.isEmpty());
        EXPECT_EQ(lecture.lignes[5].numero, 9);
        EXPECT_EQ(lecture.lignes[5].erreurs, QStringList{u("« Mathématiques » en 6e A est déjà confiée ligne 4.")});
    }
    {
        // Without a year the line gets a single error although it names two classes, and its plan
        // holds no post. The next teacher, who has no classes, is not affected.
        MoteurEnseignants moteur(ecole.connu);
        const importation::Lecture lecture =
            lire(moteur, {COLONNES, {prof("Sangaré", "Issa", "", "6e A : Mathématiques ; 5e B"), prof("Bah", "Ali")}});
        EXPECT_EQ(lecture.lignes[0].erreurs,
                  QStringList{u("Classes : aucune année scolaire choisie pour les affecter.")});
        EXPECT_TRUE(postes(lecture.lignes[0]).isEmpty());
        EXPECT_TRUE(lecture.lignes[1].erreurs.isEmpty());
    }
    {
        MoteurEnseignants moteur(ecole.connu, u("a1"), QSet<QString>{u("direction")});
        QStringList cles;
        for (const tableur::Colonne& c : moteur.colonnes()) cles << c.cle;
        EXPECT_FALSE(cles.contains(u("affectations")));
        EXPECT_TRUE(cles.contains(u("matieres")));
        // The file still carries the withheld column. Its cell names an unknown class, so the
        // absence of errors shows that it is not read at all.
        const importation::Lecture lecture = lire(moteur, {COLONNES, {prof("Sangaré", "Issa", "", "Nulle part : X")}});
        EXPECT_TRUE(lecture.lignes[0].erreurs.isEmpty()) << lecture.lignes[0].message().toStdString();
        EXPECT_TRUE(postes(lecture.lignes[0]).isEmpty());
    }
}

TEST(MoteurEnseignants, UnEnseignantImporteDeNouveauNeRepostePasSesPostes) {
    // Moussa Keita holds Philosophie in 6e A in the mirror.
    struct Cas {
        const char* classes;
        QStringList attendus;
        QString action;
    };
    // The post already held is taken out of the plan. With 5e B left over the proposed action is
    // an update; with nothing left the line is ignored.
    const Cas cas[] = {{"6e A : Philosophie ; 5e B : Mathématiques", {u("c5b/1")}, importation::METTRE_A_JOUR},
                       {"6e A : Philosophie", {}, importation::IGNORER}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.classes);
        Ecole ecole;
        MoteurEnseignants moteur(ecole.connu, u("a1"));
        importation::Lecture lecture =
            lire(moteur, {COLONNES, {prof("Keita", "Moussa", "", c.classes, "+223 70 11 22 33")}});
        LigneLue& ligne = lecture.lignes[0];
        ASSERT_EQ(ligne.statut, importation::DOUBLON) << ligne.message().toStdString();
        EXPECT_FALSE(ligne.probable);
        EXPECT_EQ(postes(ligne), c.attendus);
        EXPECT_EQ(ligne.action, c.action);
        // The update is asked for whatever action was proposed, so the second case also yields one
        // write, the teacher's own on t1, and no assignment.
        const QList<importation::Ecriture> gestes = moteur.ecritures(ligne, importation::METTRE_A_JOUR);
        ASSERT_EQ(gestes.size(), c.attendus.size() + 1);
        EXPECT_EQ(gestes[0].objet, u("t1"));
    }
}
