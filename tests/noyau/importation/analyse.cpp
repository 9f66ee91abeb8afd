// CTest label: import_analyse
// The analysis of a table: one read and judged line per row, refusals gathered per line, full
// names split, columns the user may not see never read, progress every 50 rows.
#include "noyau/importation/moteur_essai.h"
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_lecture.h"
#include "regles/tableur/tableur_valeurs.h"

#include <gtest/gtest.h>

using namespace essai;
using importation::LigneLue;

namespace {

using Rangee = QList<tableur::Valeur>;

tableur::Tableau tableau(const QStringList& entetes, const QList<Rangee>& rangees) {
    tableur::Tableau t;
    t.entetes = entetes;
    int numero = 2;
    for (const Rangee& r : rangees) t.lignes.append({numero++, r});
    return t;
}

// The refusal the reader of the kind's column gives for the cell.
QString refus(const char* cle, const tableur::Valeur& cellule) {
    // The expected message comes from the same reader the analysis relies on, so the tests check
    // which refusals are gathered and in what order, not their wording.
    try {
        tableur::lire_valeur(*PERSONNES().colonne(u(cle)), cellule);
    } catch (const ValeurRefusee& r) {
        return r.message();
    }
    // Reaching this point means the cell was read without a refusal, so the expectation itself is
    // wrong: the test is marked failed but goes on with an empty message.
    ADD_FAILURE() << cle << " accepts the cell";
    return {};
}

// An absent key, a refused value and a value that is not text all give an empty string, which Qt
// holds equal to the empty texts of the cases.
QString texte(const LigneLue& l, const char* cle) {
    const auto v = l.donnees.value(u(cle));
    const QString* t = v ? std::get_if<QString>(&*v) : nullptr;
    return t ? *t : QString();
}

}  // namespace

TEST(Analyse, progression_tous_les_cinquante_rangs_apres_le_jugement) {
    Ecole ecole;
    MoteurEssai moteur(ecole.connu);
    QList<Rangee> rangees;
    // The number in the first name keeps the rows distinct, so none designates an earlier one.
    for (int k = 0; k < 120; ++k) rangees << Rangee{u("Diallo"), u("Awa") + QString::number(k)};
    const tableur::Tableau t = tableau({u("Nom"), u("Prénom")}, rangees);
    const importation::Lecture lecture =
        moteur.analyser(t, {{0, u("nom")}, {1, u("prenom")}}, [&moteur](int rang, int total) {
            // Progress is written into the engine's own journal, so a single list shows how the
            // calls interleave with the judging.
            moteur.journal << u("progression %1 %2").arg(rang).arg(total);
        });

    QStringList attendu{u("preparer")};
    for (int k = 0; k < 120; ++k) {
        attendu << u("juger ") + QString::number(k + 2);
        if (k % 50 == 0) attendu << u("progression %1 120").arg(k);
    }
    EXPECT_EQ(moteur.journal, attendu);
    ASSERT_EQ(lecture.lignes.size(), 120);
    // The last row has index 119 and so number 2 + 119 = 121.
    EXPECT_EQ(lecture.lignes[119].numero, 121);
    EXPECT_EQ(lecture.lignes[119].libelle, u("Awa119 Diallo"));
    // The addresses are compared: the reading points to the shared kind, not to a copy of it.
    EXPECT_EQ(lecture.type_import, &PERSONNES());

    // Analysing again starts again from the preparation; an empty table calls nothing else.
    moteur.journal.clear();
    int appels = 0;
    tableur::Tableau vide = tableau({u("Nom")}, {});
    // The count of ignored example rows belongs to the table and must reach the reading even when
    // there is no line to carry.
    vide.exemple_ignore = 3;
    const importation::Lecture rien = moteur.analyser(vide, {{0, u("nom")}}, [&appels](int, int) { ++appels; });
    EXPECT_EQ(moteur.journal, QStringList{u("preparer")});
    EXPECT_EQ(appels, 0);
    EXPECT_TRUE(rien.lignes.isEmpty());
    EXPECT_EQ(rien.exemple_ignore, 3);
    EXPECT_EQ(rien.entetes, QStringList{u("Nom")});
}

TEST(Analyse, refus_dans_l_ordre_de_l_association) {
    Ecole ecole;
    MoteurEssai moteur(ecole.connu);
    // The birth date comes before the sex in the file; a short row reads its last cell as empty.
    const tableur::Tableau t =
        tableau({u("Nom"), u("Naissance"), u("Prénom"), u("Sexe"), u("Âge")},
                {{u("Diallo"), u("31/02/2010"), u("Awa"), u("X")}, {u("Sow"), QString(), u("Binta")}});
    // The first row has four cells for five columns and the second only three, so age is missing
    // in both, and sexe in the second.
    const importation::Association a{
        {0, u("nom")}, {1, u("naissance")}, {2, u("prenom")}, {3, u("sexe")}, {4, u("age")}};
    const importation::Lecture lecture = moteur.analyser(t, a);
    ASSERT_EQ(lecture.lignes.size(), 2);
    const LigneLue& l = lecture.lignes[0];
    // 31 February is no date and X is no accepted sex. Both refusals are kept, as one bad cell
    // does not stop the reading of the next.
    EXPECT_EQ(l.erreurs, (QStringList{refus("naissance", u("31/02/2010")), refus("sexe", u("X"))}));
    EXPECT_EQ(l.statut, importation::ERREUR);
    EXPECT_EQ(l.refusees, (QSet<QString>{u("naissance"), u("sexe")}));
    // A refused column keeps its key with no value, unlike a column the user may not see, whose
    // key is absent.
    EXPECT_TRUE(l.donnees.contains(u("sexe")) && !l.donnees.value(u("sexe")).has_value());
    EXPECT_TRUE(l.donnees.contains(u("naissance")) && !l.donnees.value(u("naissance")).has_value());
    // Errors do not stop the line from being labelled, nor from being judged, as the journal shows
    // next.
    EXPECT_EQ(l.libelle, u("Awa Diallo"));
    EXPECT_TRUE(moteur.journal.contains(u("juger 2")));

    const LigneLue& courte = lecture.lignes[1];
    EXPECT_EQ(courte.statut, importation::CREER);
    EXPECT_TRUE(courte.erreurs.isEmpty());
    // The missing cell must read exactly as an empty one does, whatever value the column's reader
    // gives for that.
    EXPECT_EQ(courte.donnees.value(u("age")), tableur::lire_valeur(*PERSONNES().colonne(u("age")), QString()));
}

TEST(Analyse, colonne_restreinte_jamais_lue) {
    Ecole ecole;
    const tableur::Tableau t =
        tableau({u("Nom"), u("Prénom"), u("Matricule")}, {{u("Diallo"), u("Awa"), u("pas une date")}});
    const importation::Association a{{0, u("nom")}, {1, u("prenom")}, {2, u("matricule")}};
    // The third argument holds the user's roles. The cell is one the reader refuses, so a line
    // without errors shows that it was not even read, and the line can still be created.
    MoteurEssai direction(ecole.connu, {}, QSet<QString>{u("direction")});
    const LigneLue cachee = direction.analyser(t, a).lignes.value(0);
    EXPECT_TRUE(cachee.erreurs.isEmpty());
    EXPECT_EQ(cachee.statut, importation::CREER);
    EXPECT_FALSE(cachee.donnees.contains(u("matricule")));
    // The same cell is refused for a user who sees the column.
    MoteurEssai scolarite(ecole.connu, {}, QSet<QString>{u("scolarite")});
    EXPECT_EQ(scolarite.analyser(t, a).lignes.value(0).erreurs, QStringList{refus("matricule", u("pas une date"))});
}

TEST(Analyse, nom_complet_et_libelle) {
    Ecole ecole;
    MoteurEssai moteur(ecole.connu);
    struct Cas {
        const char* entete;
        const char* complet;
        const char* nom;
        const char* prenom;
        const char* nom_attendu;
        const char* prenom_attendu;
        const char* libelle;
    };
    // The heading decides how the full name is cut: under Nom complet the surname is the first
    // word, under Prénom et nom the last one. Diallo Awa Marie and Awa Marie Diallo thus give the
    // same surname, the same first names and the same label, first names before surname.
    const Cas cas[] = {
        {"Nom complet", "Diallo Awa Marie", "", "", "Diallo", "Awa Marie", "Awa Marie Diallo"},
        {"Prénom et nom", "Awa Marie Diallo", "", "", "Diallo", "Awa Marie", "Awa Marie Diallo"},
        // The file's own surname wins; only the first name comes from the full name.
        {"Nom complet", "Diallo Awa", "Traoré", "", "Traoré", "Awa", "Awa Traoré"},
        // Both names given: the full name is not split.
        {"Nom complet", "Diallo Awa", "Sow", "Binta", "Sow", "Binta", "Binta Sow"},
        {"Nom complet", "", "Sow", "", "Sow", "", "Sow"},
        {"Nom complet", "", "", "", "", "", ""},
    };
    for (const Cas& c : cas) {
        const tableur::Tableau t =
            tableau({u(c.entete), u("Nom"), u("Prénom")}, {{u(c.complet), u(c.nom), u(c.prenom)}});
        // Taking the line by value matters: the reading is a temporary that ends with this
        // statement, and a missing line would give a default one instead of a crash.
        const LigneLue l = moteur.analyser(t, {{0, u("nom_complet")}, {1, u("nom")}, {2, u("prenom")}}).lignes.value(0);
        EXPECT_EQ(texte(l, "nom"), u(c.nom_attendu)) << c.complet;
        EXPECT_EQ(texte(l, "prenom"), u(c.prenom_attendu)) << c.complet;
        EXPECT_EQ(l.libelle, u(c.libelle)) << c.complet;
    }
    // Empty names are reported by the kind's required values, one each, surname first.
    const tableur::Tableau t = tableau({u("Nom"), u("Prénom")}, {{QString(), QString()}});
    EXPECT_EQ(moteur.analyser(t, {{0, u("nom")}, {1, u("prenom")}}).lignes.value(0).erreurs,
              (QStringList{u("Nom : obligatoire, et vide ici."), u("Prénom : obligatoire, et vide ici.")}));
}

TEST(Analyse, une_ligne_designe_une_ligne_plus_haute) {
    Ecole ecole;
    MoteurEssai moteur(ecole.connu);
    // Line 3 is line 2 again; line 5 is line 4 again, but line 4 is in error and never written.
    const tableur::Tableau t = tableau({u("Nom"), u("Prénom"), u("Sexe")}, {{u("Diallo"), u("Awa"), u("F")},
                                                                            {u("Diallo"), u("Awa"), u("F")},
                                                                            {u("Sow"), u("Binta"), u("X")},
                                                                            {u("Sow"), u("Binta"), u("F")}});
    importation::Lecture lecture = moteur.analyser(t, {{0, u("nom")}, {1, u("prenom")}, {2, u("sexe")}});
    ASSERT_EQ(lecture.lignes.size(), 4);
    EXPECT_EQ(lecture.lignes[1].cible_ligne, 2);
    EXPECT_EQ(lecture.lignes[3].cible_ligne, 4);
    Ecrivain ecrivain;
    const importation::Bilan bilan = importation::executer(moteur, lecture, ecrivain.fonction());
    ASSERT_EQ(ecrivain.recues.size(), 3);
    const QString cree = importation::_cle_id(lecture.lignes[0].plan["identifiant"]);
    // A UUID in text form has 36 characters: 32 digits and 4 hyphens.
    EXPECT_EQ(cree.size(), 36);
    EXPECT_EQ(ecrivain.recues[0].methode, u("POST"));
    EXPECT_EQ(ecrivain.recues[0].objet, cree);
    EXPECT_EQ(ecrivain.recues[1].methode, u("PATCH"));
    EXPECT_EQ(ecrivain.recues[1].objet, cree);
    EXPECT_EQ(ecrivain.recues[2].objet, QString());
    EXPECT_EQ(bilan.crees, 1);
    EXPECT_EQ(bilan.mis_a_jour, 2);
    EXPECT_EQ(bilan.erreurs, 1);
    // No line keeps the run's map once it is over.
    for (const LigneLue& l : lecture.lignes) EXPECT_EQ(l.lignes, nullptr);
}
