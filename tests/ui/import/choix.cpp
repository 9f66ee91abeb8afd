// CTest label: page_import
// The kind, the year and the default class of the import page, chosen from the keyboard.
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_vocabulaire.h"
#include "ui/import/ecole.h"
#include "ui/kit/gestes_champs.h"

using namespace essai_import;

namespace {

const QStringList TOUTES = {u("2025-2026"), u("2024-2025 — en cours"), u("2023-2024"), u("2022-2023")};

}  // namespace

TEST(Choix, genres_annees_et_classes_selon_le_genre) {
    Poste p({&importation::MoteurEleves::DESCRIPTEUR(), &importation::MoteurEtudiants::DESCRIPTEUR(), &HISTORIQUE(),
             &ENSEIGNANTS(), &PARENTS()});
    page_import::PageImport& page = *p.page;
    EXPECT_EQ(Poste::libelles(page.choix_type).mid(0, 3),
              (QStringList{u("Élèves"), u("Étudiants"), u("Historique des années passées")}));
    EXPECT_EQ(page.choix_type->currentIndex(), 0);
    // Into the open year, begun on 01/09/2024, the pupils are enrolled on a day asked, its first
    // day until changed: the explanation says it where the kind's description says « la rentrée ».
    EXPECT_EQ(page.explication->text(),
              u("Les élèves de la liste sont inscrits le 01/09/2024 : ils doivent les mois depuis ce jour."));
    EXPECT_TRUE(page.choix_date->isVisible());
    EXPECT_EQ(page.choix_date->date(), QDate(2024, 9, 1));
    EXPECT_EQ(page.nom_fichier->text(), u("Aucun fichier."));
    EXPECT_FALSE(page.bouton_importer->isEnabled());
    EXPECT_FALSE(page.bouton_rapport->isEnabled());
    EXPECT_TRUE(page.bouton_modele->isEnabled());

    struct Cas {
        int genre;
        QStringList annees;
        int annee_courante;
        bool ligne_annee;
        bool ligne_classe;
    };
    const std::vector<Cas> cas = {
        {1, TOUTES, 1, true, true},
        {2, {page_import::SELON_LA_COLONNE, u("2023-2024"), u("2022-2023")}, 0, true, false},
        {3, {u("2025-2026"), u("2024-2025 — en cours")}, 1, true, false},
        {4, TOUTES, 1, false, false},
        {0, TOUTES, 1, true, true},
    };
    for (const Cas& c : cas) {
        Poste::prendre(page.choix_type, c.genre);
        const QString genre = page.choix_type->currentText();
        EXPECT_EQ(Poste::libelles(page.choix_annee), c.annees) << genre.toStdString();
        EXPECT_EQ(page.choix_annee->currentIndex(), c.annee_courante) << genre.toStdString();
        EXPECT_EQ(page.choix_annee->isVisible(), c.ligne_annee) << genre.toStdString();
        EXPECT_EQ(page.etiquette_annee->isVisible(), c.ligne_annee) << genre.toStdString();
        EXPECT_EQ(page.choix_classe->isVisible(), c.ligne_classe) << genre.toStdString();
        EXPECT_EQ(page.etiquette_classe->isVisible(), c.ligne_classe) << genre.toStdString();
        EXPECT_EQ(page.choix_classe->currentText(), page_import::AUCUNE_CLASSE) << genre.toStdString();
        // The enrolment's day is asked of a pupil list alone.
        EXPECT_EQ(page.choix_date->isVisible(), c.genre == 0) << genre.toStdString();
        EXPECT_EQ(page.etiquette_date->isVisible(), c.genre == 0) << genre.toStdString();
    }

    // The classes of the open year by name in code-point order; another year lists its own, and
    // a change of year puts the default class back to none.
    EXPECT_EQ(Poste::libelles(page.choix_classe),
              (QStringList{page_import::AUCUNE_CLASSE, u("6e A"), u("6e B"), u("CM1"), u("cp")}));
    Poste::prendre(page.choix_classe, 2);
    EXPECT_EQ(page.choix_classe->currentText(), u("6e B"));
    Poste::prendre(page.choix_annee, 2);
    EXPECT_EQ(Poste::libelles(page.choix_classe), (QStringList{page_import::AUCUNE_CLASSE, u("5e A")}));
    EXPECT_EQ(page.choix_classe->currentIndex(), 0);
    Poste::prendre(page.choix_annee, 0);
    EXPECT_EQ(Poste::libelles(page.choix_classe), QStringList{page_import::AUCUNE_CLASSE});
}

TEST(Choix, un_changement_lit_le_fichier_une_fois_et_garde_ou_oublie_les_colonnes) {
    Poste p(eleves_etudiants_historique());
    page_import::PageImport& page = *p.page;
    QList<QList<tableur::Valeur>> lignes = {
        {u("Nom"), u("Prénom"), u("Classe"), u("Année scolaire"), u("Remarque"), u("Sexe")}};
    for (int i = 0; i < 5; ++i)
        lignes << QList<tableur::Valeur>{u("Sow"), u("Awa"), u("6e A"), u("2023-2024"), u("x"), u("F")};
    Voiles voiles;
    page.ouvrir(p.ecrire(u("liste.xlsx"), classeur(lignes)));
    EXPECT_EQ(page.nom_fichier->text(), u("liste.xlsx"));
    EXPECT_EQ(voiles.montres, 1);

    // A "Devient" correction: the free column becomes the kind's last column.
    ASSERT_NE(p.choix(4), nullptr);
    const QString derniere = p.choix(4)->itemData(p.choix(4)->count() - 1).toString();
    Poste::devient(p.choix(4), -1);
    EXPECT_EQ(p.choix(4)->currentData().toString(), derniere);
    EXPECT_EQ(p.page->focusWidget(), p.choix(4));

    // A year or a default class keeps it, each costs one reading.
    int avant = voiles.montres;
    Poste::prendre(page.choix_annee, 2);
    EXPECT_EQ(voiles.montres, avant + 1);
    EXPECT_EQ(p.choix(4)->currentData().toString(), derniere);
    Poste::prendre(page.choix_classe, 1);
    EXPECT_EQ(voiles.montres, avant + 2);
    EXPECT_EQ(p.choix(4)->currentData().toString(), derniere);

    // A kind: one reading in all though two lists are rebuilt, and the columns guessed again.
    for (int genre : {1, 2, 0}) {
        avant = voiles.montres;
        Poste::prendre(page.choix_type, genre);
        EXPECT_EQ(voiles.montres, avant + 1) << genre;
        EXPECT_EQ(p.choix(4)->currentText(), page_import::NE_PAS_IMPORTER) << genre;
        EXPECT_EQ(p.choix(1)->currentData().toString(), u("prenom")) << genre;
        EXPECT_EQ(p.choix(0)->currentData().toString(), u("nom")) << genre;
    }
}
