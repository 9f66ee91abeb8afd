// CTest label: import_historique_parents
// The past-years list judged against a small school of three years and run through a recording
// `ecrire`: only past years, the average on the class's scale, one pupil once a year, the pupil
// created by his first line and enrolled by the later ones, an enrolment already held updated.
#include "moteur_essai.h"
#include "regles/importation/importation_historique.h"

#include <gtest/gtest.h>

using namespace essai;
using importation::LigneLue;
using importation::MoteurHistorique;

namespace {

using Rangee = QList<tableur::Valeur>;

// Année, Matricule, Nom, Prénom, Sexe, Date de naissance, Classe, Moyenne, Décision.
Rangee rangee(const char* annee, const char* matricule, const char* nom, const char* prenom, const char* classe,
              const char* moyenne = "", const char* resultat = "", const char* naissance = "") {
    // The cells follow the order of the columns, not of the parameters: the birth date is the last
    // parameter but the sixth cell. The sex is the same for every row.
    return {u(annee), u(matricule), u(nom), u(prenom), u("F"), u(naissance), u(classe), u(moyenne), u(resultat)};
}

// A fresh school and recorder for each test; a test may replace a list of the mirror before
// building its engine, as the last one does.
struct Historique : ::testing::Test {
    Ecole ecole;
    Ecrivain ecrivain;

    Historique() {
        // Two years are past and the active one is not; nothing covers 2023-2024.
        ecole.lignes[u("annees-scolaires")] = {
            j(R"({"id": "a21", "libelle": "2021-2022", "est_active": false, "date_debut": "2021-09-01",
                  "date_fin": "2022-07-31"})"),
            j(R"({"id": "a22", "libelle": "2022-2023", "est_active": false, "date_debut": "2022-09-01",
                  "date_fin": "2023-07-31"})"),
            j(R"({"id": "a24", "libelle": "2024-2025", "est_active": true, "date_debut": "2024-09-01",
                  "date_fin": "2025-07-31"})")};
        // The scale comes as a number, as text, or not at all. 5e B has none and is judged on 20,
        // as the cases on averages show.
        ecole.lignes[u("classes")] = {
            j(R"({"id": "c21", "nom": "6e A", "annee_scolaire": "a21", "niveau": 6, "niveau_nom": "Sixième",
                  "note_sur": 20})"),
            j(R"({"id": "c22", "nom": "5e A", "annee_scolaire": "a22", "niveau": 5, "niveau_nom": "Cinquième",
                  "note_sur": "10"})"),
            j(R"({"id": "c22b", "nom": "5e B", "annee_scolaire": "a22", "niveau": 5, "niveau_nom": "Cinquième"})"),
            j(R"({"id": "c24", "nom": "3e A", "annee_scolaire": "a24", "niveau": 3, "niveau_nom": "Troisième"})")};
        // The first pupil can be found by matricule; the second has none and is found only by name
        // and birth date.
        ecole.lignes[u("eleves")] = {
            j(R"({"id": "e1", "matricule": "M-1", "nom": "Sow", "prenom": "Awa", "nom_complet": "Awa Sow",
                  "date_naissance": "2011-03-04", "classe": "c24", "classe_nom": "3e A"})"),
            j(R"({"id": "e2", "nom": "Ba", "prenom": "Kadi", "nom_complet": "Kadi Ba",
                  "date_naissance": "2011-05-06"})")};
        // This enrolment has no status and still counts as held: it makes a 2022-2023 line for Awa
        // a duplicate.
        ecole.lignes[u("inscriptions")] = {
            j(R"({"id": "i1", "eleve": "e1", "annee_scolaire": "a22", "classe": "c22", "classe_nom": "5e A"})")};
    }

    // The keys stand in the same order as the cells of rangee(), so a column added to one has to
    // be added to the other. The call is qualified because this member hides the shared function.
    importation::Lecture lire(MoteurHistorique& moteur, const QList<Rangee>& rangees) {
        const QStringList cles{u("annee"),          u("matricule"), u("nom"),     u("prenom"),  u("sexe"),
                               u("date_naissance"), u("classe"),    u("moyenne"), u("resultat")};
        return essai::lire(moteur, cles, rangees);
    }
    // « numero statut : erreurs | avertissements | doublon ».
    static QStringList verdicts(const importation::Lecture& l) {
        // Errors, warnings and the duplicate message are joined in that order, and an empty
        // duplicate message is dropped so that it leaves no stray separator.
        QStringList sortie;
        for (const LigneLue& x : l.lignes)
            sortie << QString::number(x.numero) + u(" ") + x.statut + u(" : ") +
                          (x.erreurs + x.avertissements +
                           (x.doublon.isEmpty() ? QStringList() : QStringList{x.doublon}))
                              .join(u(" | "));
        return sortie;
    }
};

}  // namespace

TEST_F(Historique, seules_les_annees_passees) {
    // With the year fixed, the engine supplies the year itself, so the row's empty year cell is no
    // error; the line is refused because that year is the active one.
    MoteurHistorique ouverte(ecole.connu, u("a24"), std::nullopt, j(R"({"annee_fixe": true})"));
    EXPECT_EQ(ouverte.fournies(), QSet<QString>{u("annee")});
    const QString passee = u(" n'est pas une année passée : ses élèves s'importent avec l'import « Élèves ».");
    EXPECT_EQ(verdicts(lire(ouverte, {rangee("", "M-5", "Keita", "Moussa", "3e A")})),
              QStringList{u("2 erreur : 2024-2025") + passee});
    // An unknown year identifier has no label to show, so the message says « Cette année »; the
    // line is refused in the same way as for a year that is not past.
    MoteurHistorique inconnue(ecole.connu, u("a99"), std::nullopt, j(R"({"annee_fixe": true})"));
    EXPECT_EQ(verdicts(lire(inconnue, {rangee("", "M-5", "Keita", "Moussa", "3e A")})),
              QStringList{u("2 erreur : Cette année") + passee});

    MoteurHistorique parlignes(ecole.connu);
    EXPECT_TRUE(parlignes.fournies().isEmpty());
    // The year column is needed unless the year is fixed; the class, unless programme and level.
    auto cles = [](const QList<tableur::Colonne>& colonnes) {
        QStringList sortie;
        for (const tableur::Colonne& c : colonnes) sortie << c.cle;
        return sortie;
    };
    // Maps the position of a column in the file to its key. Name, first name and sex are present,
    // so what remains missing is the year and the class.
    const importation::Association noms{{0, u("nom")}, {1, u("prenom")}, {2, u("sexe")}};
    EXPECT_EQ(cles(parlignes.manquantes(noms)), (QStringList{u("annee"), u("classe")}));
    EXPECT_EQ(cles(ouverte.manquantes(noms)), QStringList{u("classe")});
    // Programme and level together stand in for the class, so nothing is missing once the year is
    // fixed.
    EXPECT_TRUE(cles(ouverte.manquantes(
                         {{0, u("nom")}, {1, u("prenom")}, {2, u("sexe")}, {3, u("parcours")}, {4, u("niveau")}}))
                    .isEmpty());
    // The first row also has an empty name and an unknown class, yet only the year is reported: a
    // line whose year fails is not judged further. « 24-25 » is understood as 2024-2025 and
    // refused because that year is not past.
    EXPECT_EQ(
        verdicts(lire(parlignes, {rangee("2030", "M-5", "", "Moussa", "Inconnue"),
                                  rangee("24-25", "M-5", "Keita", "Moussa", "3e A"),
                                  rangee("", "M-5", "Keita", "Moussa", "3e A")})),
        (QStringList{u("2 erreur : L'année « 2030 » n'existe pas pour l'école (années connues sur ce poste : "
                       "2021-2022, 2022-2023, 2024-2025)."),
                     u("3 erreur : 2024-2025") + passee, u("4 erreur : Année scolaire : obligatoire, et vide ici.")}));
}

TEST_F(Historique, moyenne_sur_le_bareme_de_la_classe) {
    MoteurHistorique moteur(ecole.connu);
    struct Cas {
        const char *classe, *moyenne, *verdict, *plan;
    };
    // An average with its own scale is brought to the class's: 12.5 × 10 / 20 gives 6.25, and 13 ×
    // 20 / 30 gives 8.67, rounded to two decimals. On an equal scale, or with none written, the
    // number is kept as it is, without a warning. A value out of range is refused but stays in the
    // plan; an unknown class gives no scale, so the plan has no average and 25 is not reported.
    const Cas CAS[] = {
        {"5e A", "12,5/20", "creer : Moyenne 12.5/20 convertie en 6.25/10, le barème de 5e A.", "6.25"},
        {"5e B", "12,5", "creer : ", "12.5"},
        {"5e B", "12,5/20", "creer : ", "12.5"},
        {"5e B", "30/40", "creer : Moyenne 30/40 convertie en 15.00/20, le barème de 5e B.", "15.00"},
        {"5e B", "13/30", "creer : Moyenne 13/30 convertie en 8.67/20, le barème de 5e B.", "8.67"},
        {"5e B", "25", "erreur : Moyenne 25 hors barème : 5e B est notée sur 20.", "25"},
        {"5e A", "-1", "erreur : Moyenne -1 hors barème : 5e A est notée sur 10.", "-1"},
        {"5e C", "25", "erreur : La classe « 5e C » n'existe pas en 2022-2023. Vouliez-vous dire « 5e B » ?", ""},
    };
    QList<Rangee> rangees;
    QStringList attendus;
    // The first data line is number 2, so the expected verdicts are numbered from there.
    int numero = 2;
    for (const Cas& c : CAS) {
        const QString nom = u("Eleve") + QString(QChar(u'a' + numero));
        rangees << Rangee{u("2022-2023"), u(""), nom, u("Awa"), u("F"), u(""), u(c.classe), u(c.moyenne), u("")};
        attendus << QString::number(numero++) + u(" ") + u(c.verdict);
    }
    const importation::Lecture l = lire(moteur, rangees);
    EXPECT_EQ(verdicts(l), attendus);
    for (int k = 0; k < l.lignes.size(); ++k)
        EXPECT_EQ(valeurs::texte_ou_vide(l.lignes[k].plan, "moyenne"), u(CAS[k].plan)) << k;
}

TEST_F(Historique, un_eleve_absent_cree_par_sa_premiere_ligne_puis_inscrit) {
    MoteurHistorique moteur(ecole.connu);
    QList<Rangee> rangees{rangee("2021-2022", "M-7", "Traoré", "Moussa", "6e A")};
    rangees << rangee("2021-2022", "", "Koné", "Issa", "6e A", "14/20", "Admis", "12/02/2011");
    for (const char* nom : {"Diarra", "Cissé", "Touré", "Sidibé", "Sangaré"})
        rangees << rangee("2021-2022", "", nom, "Ami", "6e A");
    rangees << rangee("2022-2023", "", "KONE", "issa", "5e B", "", "Redouble", "12/02/2011");
    // The same pupil twice in one year is refused; a line in error is not remembered.
    rangees << rangee("2022-2023", "m-7", "Traoré", "Moussa", "5e B")
            << rangee("2022-2023", "M-7", "Traoré", "Moussa", "5e B")
            << rangee("2022-2023", "", "Keita", "Sira", "5e Z") << rangee("2022-2023", "", "Keita", "Sira", "5e B");
    importation::Lecture l = lire(moteur, rangees);
    ASSERT_EQ(l.lignes.size(), 12);
    EXPECT_EQ(l.lignes[7].numero, 9);
    EXPECT_EQ(l.lignes[7].statut, importation::CREER);
    EXPECT_EQ(l.lignes[9].erreurs, QStringList{u("Moussa Traoré figure déjà en 2022-2023, ligne 10.")});
    EXPECT_EQ(l.lignes[11].statut, importation::CREER);

    const importation::Bilan b = importation::executer(moteur, l, ecrivain.fonction());
    EXPECT_EQ(b.crees, 10);
    EXPECT_EQ(b.erreurs, 2);
    // One write for each accepted line: the creation of a pupil carries his class and year, so his
    // first line needs no separate enrolment.
    ASSERT_EQ(ecrivain.recues.size(), 10);
    const importation::Ecriture& creation = ecrivain.recues[1];
    EXPECT_EQ(creation.ressource, u("eleves"));
    EXPECT_EQ(creation.methode, u("POST"));
    EXPECT_EQ(creation.corps["classe"], "c21");
    EXPECT_EQ(creation.corps["annee_scolaire"], "a21");
    EXPECT_EQ(creation.corps["resultat"], "admis");
    // The average was given on 20 to a class marked on 20, so it goes out unconverted, as text.
    EXPECT_EQ(creation.corps["moyenne_annuelle"], "14");
    // Line 9, after line 3's creation, enrolls the pupil line 3 created.
    const importation::Ecriture& inscription = ecrivain.recues[7];
    EXPECT_EQ(inscription.libelle, u("Inscriptions : Issa Kone — 2022-2023"));
    EXPECT_EQ(inscription.ressource, u("inscriptions"));
    EXPECT_EQ(inscription.methode, u("POST"));
    EXPECT_EQ(json::qstring(inscription.corps.dump()),
              u(R"({"eleve":")") + creation.objet +
                  u(R"(","classe":"c22b","statut":"validee","frais_inscription":0,"montant_scolarite":0,)"
                    R"("resultat":"redouble"})"));
    EXPECT_NE(inscription.objet, creation.objet);
    EXPECT_EQ(inscription.affichage["statut_libelle"], "Validée");
    EXPECT_EQ(ecrivain.recues[8].corps["eleve"].get<std::string>(), ecrivain.recues[0].objet.toStdString());
}

TEST_F(Historique, eleve_du_miroir_inscription_tenue_mise_a_jour) {
    MoteurHistorique moteur(ecole.connu);
    importation::Lecture l = lire(moteur, {rangee("2022-2023", "M-1", "Sow", "Awa", "5e A", "8,5", "Redouble"),
                                           rangee("2021-2022", "m-1", "Sow", "Awa", "6e A"),
                                           rangee("2021-2022", "", "Ba", "Kadi", "6e A", "", "", "06/05/2011"),
                                           rangee("2022-2023", "", "Ba", "Kadi", "5e B", "", "", "06/05/2011")});
    EXPECT_EQ(
        verdicts(l),
        (QStringList{u("2 doublon : Awa Sow est déjà inscrit(e) en 2022-2023, en 5e A."), u("3 creer : "),
                     u("4 creer : Reconnu(e) par son nom et sa date de naissance : Kadi Ba (—)."), u("5 creer : ")}));
    EXPECT_FALSE(l.lignes[0].probable);

    // « Créer quand même » does not apply to a certain duplicate; the update does.
    EXPECT_EQ(importation::executer(moteur, l, ecrivain.fonction(), {{2, importation::CREER_QUAND_MEME}}).ignores, 1);
    ecrivain.recues.clear();
    const importation::Bilan b =
        importation::executer(moteur, l, ecrivain.fonction(), {{2, importation::METTRE_A_JOUR}});
    EXPECT_EQ(b.mis_a_jour, 1);
    EXPECT_EQ(b.crees, 3);
    ASSERT_EQ(ecrivain.recues.size(), 4);
    // The update goes to the enrolment held in the mirror, not to the pupil.
    EXPECT_EQ(ecrivain.recues[0].methode + u(" ") + ecrivain.recues[0].ressource + u(" ") + ecrivain.recues[0].objet,
              u("PATCH inscriptions i1"));
    // Only the class, the decision and the average are sent. 8,5 is taken on the class's own scale
    // of 10, so it only changes its decimal sign.
    EXPECT_EQ(ecrivain.recues[0].corps.dump(), R"({"classe":"c22","resultat":"redouble","moyenne_annuelle":"8.5"})");
    // Empty cells send no decision and no average.
    EXPECT_EQ(ecrivain.recues[1].corps.dump(),
              R"({"eleve":"e1","classe":"c21","statut":"validee","frais_inscription":0,"montant_scolarite":0})");
    EXPECT_EQ(ecrivain.recues[2].corps["eleve"], "e2");
    EXPECT_EQ(ecrivain.recues[3].corps["eleve"], "e2");
}

TEST_F(Historique, une_inscription_annulee_laisse_la_place) {
    // Awa's 2022-2023 enrolment was cancelled: the line enrolls her again, as the form and the
    // server allow; Kadi's still holds her place.
    ecole.lignes[u("inscriptions")] = {
        j(R"({"id": "i1", "eleve": "e1", "annee_scolaire": "a22", "classe": "c22", "classe_nom": "5e A",
              "statut": "annulee"})"),
        j(R"({"id": "i2", "eleve": "e2", "annee_scolaire": "a22", "classe": "c22b", "classe_nom": "5e B",
              "statut": "validee"})")};
    // Built once the enrolments are replaced, so that it judges the lines against the cancelled
    // one.
    MoteurHistorique moteur(ecole.connu);
    const importation::Lecture l = lire(moteur, {rangee("2022-2023", "M-1", "Sow", "Awa", "5e A"),
                                                 rangee("2022-2023", "", "Ba", "Kadi", "5e B", "", "", "06/05/2011")});
    // Awa asks for the very class of her cancelled enrolment and is still enrolled anew. Kadi's
    // line carries both the recognition warning and the duplicate message, joined by verdicts().
    EXPECT_EQ(verdicts(l),
              (QStringList{u("2 creer : "),
                           u("3 doublon : Reconnu(e) par son nom et sa date de naissance : Kadi Ba (—). | Kadi Ba "
                             "est déjà inscrit(e) en 2022-2023, en 5e B.")}));
}
