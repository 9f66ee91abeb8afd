// CTest label: import_analyse
// Running an analysed import: the action of each line from its status and the user's choices, the
// writes handed one by one, and the four outcomes of a write (taken, kept for later, to send again,
// refused) in the balance.
#include "noyau/importation/moteur_essai.h"

#include <gtest/gtest.h>

using namespace essai;
using importation::LigneLue;
using importation::Reponse;
using importation::Resultat;

namespace {

// Builds a line as an analysis would leave it. The number of writes travels in the plan under «
// gestes »: 3 makes the engine hand over « #1 » to « #3 » unless one stops the line, and 0 leaves
// a line with nothing to write.
LigneLue ligne(int numero, const char* libelle, const QString& statut = importation::CREER, int gestes = 1) {
    LigneLue l;
    l.numero = numero;
    l.valeurs = {u(libelle)};
    l.libelle = u(libelle);
    l.statut = statut;
    l.plan["gestes"] = gestes;
    return l;
}

// Keeps the address of what PERSONNES() returns, so that object has to outlive the reading. The
// single header matches the single value that ligne() puts in each line.
importation::Lecture lecture(const QList<LigneLue>& lignes) {
    importation::Lecture l;
    l.type_import = &PERSONNES();
    l.entetes = {u("Nom")};
    l.lignes = lignes;
    return l;
}

// The engine is built from the school's mirror, so the school must stay declared before it. Each
// test gets a fresh fixture, hence an empty journal and a recorder with no prepared answers.
struct Execution : ::testing::Test {
    Ecole ecole;
    MoteurEssai moteur{ecole.connu};
    Ecrivain ecrivain;

    // The reading is taken by non-const reference because a run writes into the plans of its
    // lines, which the last test relies on.
    importation::Bilan executer(importation::Lecture& l, const QMap<int, QString>& actions = {},
                                const QString& par_defaut = {}) {
        // Progress goes into the same journal as the engine's own entries, so one list shows how
        // the two interleave. The call is qualified because this member hides the function of the
        // same name.
        return importation::executer(moteur, l, ecrivain.fonction(), actions, par_defaut, [this](int rang, int total) {
            moteur.journal << u("progression %1 %2").arg(rang).arg(total);
        });
    }
    // Each noted line as « numero statut : message ».
    static QStringList notes(const importation::Bilan& b) {
        QStringList sortie;
        for (const auto& l : b.lignes) sortie << QString::number(l.numero) + u(" ") + l.statut + u(" : ") + l.message;
        return sortie;
    }
    // The tests compare this list by position: created, updated, ignored, in error, kept for
    // later, to send again.
    static std::vector<int> compteurs(const importation::Bilan& b) {
        return {b.crees, b.mis_a_jour, b.ignores, b.erreurs, b.differees, b.a_renvoyer};
    }
};

}  // namespace

TEST_F(Execution, progression_avant_chaque_ligne_et_lignes_en_erreur) {
    // The line starts out to be created; its two errors are what keep it from being written, and
    // the balance joins them with a space in one message.
    LigneLue fautive = ligne(3, "Sow");
    fautive.erreur(u("Prénom : obligatoire, et vide ici."));
    fautive.erreur(u("Sexe : « X » n'est pas un sexe."));
    importation::Lecture l = lecture({ligne(2, "Awa Diallo"), fautive, ligne(4, "Binta Sow")});
    // The user's choice for a line in error changes nothing.
    const importation::Bilan b = executer(l, {{3, importation::METTRE_A_JOUR}}, importation::METTRE_A_JOUR);
    // The rank counts the lines already done, so three lines give 0, 1 and 2 and no closing « 3 3
    // ». The line in error still has its progress but asks for no writes.
    EXPECT_EQ(moteur.journal, (QStringList{u("progression 0 3"), u("ecritures 2 creer"), u("progression 1 3"),
                                           u("progression 2 3"), u("ecritures 4 creer")}));
    EXPECT_EQ(notes(b), (QStringList{u("2 Créé : "),
                                     u("3 Erreur : Prénom : obligatoire, et vide ici. Sexe : « X » n'est pas un sexe."),
                                     u("4 Créé : ")}));
    EXPECT_EQ(compteurs(b), (std::vector<int>{2, 0, 0, 1, 0, 0}));
    EXPECT_EQ(b.lignes[1].valeurs, l.lignes[1].valeurs);
    EXPECT_EQ(b.entetes, QStringList{u("Nom")});

    // With no line, the progress callback is not called at all and the balance stays at zero.
    importation::Lecture vide = lecture({});
    moteur.journal.clear();
    const importation::Bilan rien = executer(vide);
    EXPECT_TRUE(moteur.journal.isEmpty());
    EXPECT_TRUE(rien.lignes.isEmpty());
    EXPECT_EQ(compteurs(rien), (std::vector<int>{0, 0, 0, 0, 0, 0}));
}

TEST_F(Execution, choix_des_doublons) {
    struct Cas {
        bool probable;
        const char* choix;       // the line's own choice ("" none)
        const char* par_defaut;  // the default choice ("" none)
        const char* proposition;
        const char* journal;  // the writes asked ("" none)
        const char* note;
    };
    // The line's own choice wins over the default, and the default over the engine's proposal;
    // when all three are empty, the duplicate is ignored. « creer » on a certain duplicate falls
    // back to the proposal: with « mettre_a_jour » proposed the line is updated, with « ignorer »
    // it is left alone.
    const Cas cas[] = {
        {false, "", "", "ignorer", "", "Ignoré : Déjà là."},
        {false, "", "", "", "", "Ignoré : Déjà là."},
        {false, "mettre_a_jour", "ignorer", "ignorer", "ecritures 7 mettre_a_jour", "Mis à jour : "},
        {false, "", "mettre_a_jour", "ignorer", "ecritures 7 mettre_a_jour", "Mis à jour : "},
        {false, "ignorer", "mettre_a_jour", "mettre_a_jour", "", "Ignoré : Déjà là."},
        {false, "", "", "mettre_a_jour", "ecritures 7 mettre_a_jour", "Mis à jour : "},
        // Creating anyway is honoured for a probable duplicate only.
        {true, "creer", "", "ignorer", "ecritures 7 creer", "Créé : "},
        {true, "", "creer", "mettre_a_jour", "ecritures 7 creer", "Créé : "},
        {false, "creer", "", "mettre_a_jour", "ecritures 7 mettre_a_jour", "Mis à jour : "},
        {false, "creer", "", "ignorer", "", "Ignoré : Déjà là."},
    };
    for (const Cas& c : cas) {
        LigneLue d = ligne(7, "Awa Diallo", importation::DOUBLON);
        d.doublon = u("Déjà là.");
        d.probable = c.probable;
        d.action = u(c.proposition);
        d.cible = j(R"({"id": 12})");
        importation::Lecture l = lecture({d});
        moteur.journal.clear();
        QMap<int, QString> choix;
        // An empty choice is left out of the map, so the case tests a line with no entry rather
        // than an entry holding an empty text.
        if (*c.choix) choix.insert(7, u(c.choix));
        const importation::Bilan b = executer(l, choix, u(c.par_defaut));
        // The progress entry comes before the writes, so removing the first entry leaves only what
        // the engine was asked; an ignored line then leaves an empty journal.
        moteur.journal.removeFirst();  // the progress
        EXPECT_EQ(moteur.journal.join(u(";")), u(c.journal)) << c.choix << "/" << c.par_defaut << "/" << c.proposition;
        EXPECT_EQ(notes(b), QStringList{u("7 ") + u(c.note)}) << c.choix << "/" << c.par_defaut << "/" << c.proposition;
    }
    // A line that is no duplicate is created whatever was chosen for its number.
    importation::Lecture l = lecture({ligne(8, "Binta Sow")});
    moteur.journal.clear();
    EXPECT_EQ(notes(executer(l, {{8, importation::IGNORER}}, importation::IGNORER)), QStringList{u("8 Créé : ")});
}

TEST_F(Execution, refus_au_deuxieme_geste) {
    importation::Lecture l = lecture({ligne(2, "Awa Diallo", importation::CREER, 3), ligne(3, "Binta Sow")});
    // Answers are keyed by the rank of the write in the whole run, counted from 1 over the writes
    // really received; a rank with no answer is taken.
    ecrivain.reponses[2] = {Resultat::refuse, u("Ce matricule est déjà pris.")};
    const importation::Bilan b = executer(l);
    // The first write stays made, the third is never handed, the next line runs.
    EXPECT_EQ(ecrivain.libelles(),
              (QStringList{u("Élève : Awa Diallo #1"), u("Élève : Awa Diallo #2"), u("Élève : Binta Sow #1")}));
    EXPECT_EQ(notes(b),
              (QStringList{u("2 Erreur : L'établissement a refusé : Ce matricule est déjà pris."), u("3 Créé : ")}));
    EXPECT_EQ(compteurs(b), (std::vector<int>{1, 0, 0, 1, 0, 0}));
}

TEST_F(Execution, fusion_et_ligne_sans_geste) {
    LigneLue premiere = ligne(2, "Awa Diallo");
    LigneLue fusion = ligne(3, "Awa Diallo", importation::FUSION);
    // The target is the number of a line, not its index: 2 is the first line here. The merge then
    // writes on the object that line created and counts as an update.
    fusion.cible_ligne = 2;
    importation::Lecture l = lecture({premiere, fusion, ligne(4, "Rien", importation::CREER, 0)});
    const importation::Bilan b = executer(l);
    // A line with no write to make is counted as ignored, without a message, even though its
    // status asks for a creation.
    EXPECT_EQ(notes(b), (QStringList{u("2 Créé : "), u("3 Mis à jour : "), u("4 Ignoré : ")}));
    EXPECT_EQ(compteurs(b), (std::vector<int>{1, 1, 1, 0, 0, 0}));
    ASSERT_EQ(ecrivain.recues.size(), 2);
    EXPECT_EQ(ecrivain.recues[1].objet, ecrivain.recues[0].objet);
}

TEST_F(Execution, a_renvoyer_et_garde_pour_plus_tard) {
    const QString indisponible = u("Le serveur de l'établissement est momentanément indisponible (503).");
    importation::Lecture l =
        lecture({ligne(2, "Awa Diallo", importation::CREER, 3), ligne(3, "Binta Sow", importation::CREER, 2),
                 ligne(4, "Chloé Ba", importation::CREER, 2), ligne(5, "Dior Fall", importation::CREER, 2),
                 ligne(6, "Éric Ndiaye")});
    ecrivain.reponses[2] = {Resultat::a_renvoyer, indisponible};  // line 2, second write
    ecrivain.reponses[3] = {Resultat::garde, {}};                 // line 3, first write
    ecrivain.reponses[5] = {Resultat::garde, {}};                 // line 4: kept, then refused
    ecrivain.reponses[6] = {Resultat::refuse, u("Doublon.")};
    ecrivain.reponses[7] = {Resultat::garde, {}};  // line 5: kept, then to send again
    ecrivain.reponses[8] = {Resultat::a_renvoyer, indisponible};
    const importation::Bilan b = executer(l);
    EXPECT_EQ(ecrivain.libelles(),
              (QStringList{u("Élève : Awa Diallo #1"), u("Élève : Awa Diallo #2"), u("Élève : Binta Sow #1"),
                           u("Élève : Binta Sow #2"), u("Élève : Chloé Ba #1"), u("Élève : Chloé Ba #2"),
                           u("Élève : Dior Fall #1"), u("Élève : Dior Fall #2"), u("Élève : Éric Ndiaye #1")}));
    EXPECT_EQ(notes(b), (QStringList{u("2 À renvoyer : ") + indisponible, u("3 À envoyer : Gardé sur ce poste"),
                                     u("4 Erreur : L'établissement a refusé : Doublon."),
                                     u("5 À renvoyer : ") + indisponible, u("6 Créé : ")}));
    // Each line counted once: neither kept nor to send again is created or in error.
    EXPECT_EQ(compteurs(b), (std::vector<int>{1, 0, 0, 1, 1, 2}));
    // The sentence leaves out the counts at zero, here the updated and the ignored.
    EXPECT_EQ(b.phrase(), u("1 créé · 1 en erreur · 1 à envoyer · 2 à renvoyer — sans réseau : gardé sur ce poste, "
                            "envoyé au retour de la connexion"));

    // Run again, the line to send again carries the identifier it drew the first time.
    const QString tire = importation::_cle_id(l.lignes[0].plan["identifiant"]);
    // The run stored the drawn identifier in the plan of the line itself, and it is the one the
    // first write carried.
    EXPECT_EQ(tire, ecrivain.recues[0].objet);
    // Copying the line copies its plan, and the identifier with it; a line rebuilt with ligne()
    // would have none to reuse.
    importation::Lecture encore = lecture({l.lignes[0]});
    ecrivain.recues.clear();
    ecrivain.reponses.clear();
    const importation::Bilan apres = executer(encore);
    EXPECT_EQ(notes(apres), QStringList{u("2 Créé : ")});
    // All three writes go out again, including the first, which had been taken. Sharing one
    // identifier is what ties them to the same pupil instead of making a second one.
    ASSERT_EQ(ecrivain.recues.size(), 3);
    for (const importation::Ecriture& e : ecrivain.recues) EXPECT_EQ(e.objet, tire);
}
