// CTest label: page_import
// The file of the import page: read from disk, its columns shown with their first values, what
// each becomes chosen in "Devient", the analysis under the veil, and the files it refuses.
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_ecriture.h"
#include "ui/import/ecole.h"
#include "ui/kit/gestes_champs.h"

#include <QDate>

using namespace essai_import;

namespace {

// Surname, first name, a column without header nor first values, a telephone kept as a number, a
// birth date, the sex, the class: `n` rows.
QList<QList<tableur::Valeur>> rangees(int n) {
    QList<QList<tableur::Valeur>> lignes = {
        {u("Nom"), u("Prénom"), QString(), u("Téléphone"), u("Date de naissance"), u("Sexe"), u("Classe")}};
    for (int i = 0; i < n; ++i)
        lignes << QList<tableur::Valeur>{
            u("Sow"),        u("Awa"),           i < 3 ? tableur::Valeur() : tableur::Valeur(u("z")),
            770001122LL + i, QDate(2014, 3, 12), u("F"),
            u("6e A")};
    return lignes;
}
QByteArray eleves(int n) { return classeur(rangees(n)); }

}  // namespace

TEST(Fichier, colonnes_premieres_valeurs_et_devient) {
    Poste p(eleves_etudiants_historique());
    page_import::PageImport& page = *p.page;
    Voiles voiles;
    page.ouvrir(p.ecrire(u("eleves.xlsx"), eleves(120)));
    ASSERT_EQ(page.tableau_colonnes->rowCount(), 7);
    EXPECT_EQ(p.cellule(0, 0), u("Nom"));
    EXPECT_EQ(p.cellule(2, 0), u("Colonne 3"));
    EXPECT_TRUE(page.tableau_colonnes->item(2, 0)->font().bold());
    EXPECT_EQ(p.cellule(2, 1), u("—"));
    EXPECT_EQ(p.cellule(0, 1), u("Sow · Sow · Sow"));
    // The file's values as their clean text: a telephone never grouped, a day as dd/mm/yyyy.
    EXPECT_EQ(p.cellule(3, 1), u("770001122 · 770001123 · 770001124"));
    EXPECT_EQ(p.choix(0)->currentData().toString(), u("nom"));
    EXPECT_EQ(p.choix(2)->currentText(), page_import::NE_PAS_IMPORTER);
    EXPECT_EQ(p.choix(0)->itemText(0), page_import::NE_PAS_IMPORTER);
    EXPECT_EQ(p.choix(0)->itemText(p.choix(0)->findData(u("nom"))), u("Nom *"));

    // The veil: the row count, then the progress after rows 0, 50 and 100.
    EXPECT_EQ(voiles.textes, (QStringList{u("Lecture de 120 lignes…"), u("Lecture… 0/120"), u("Lecture… 50/120"),
                                          u("Lecture… 100/120")}));
    ASSERT_TRUE(page.lecture.has_value()) << p.bandeau().toStdString();
    EXPECT_EQ(page.lecture->lignes.size(), 120);

    // The surname taken by the empty column: the first one no longer holds it.
    Poste::devient(p.choix(2), p.choix(2)->findData(u("nom")));
    EXPECT_EQ(p.choix(2)->currentData().toString(), u("nom"));
    EXPECT_EQ(p.choix(0)->currentText(), page_import::NE_PAS_IMPORTER);
    // Neither surname nor first name: said, nothing analysed.
    Poste::devient(p.choix(2), 0);
    Poste::devient(p.choix(1), 0);
    EXPECT_EQ(p.bandeau(),
              u("Il manque : Nom, Prénom. Choisissez dans « Devient » la colonne du fichier qui la contient."));
    EXPECT_EQ(page.bandeau->ton, u("alerte"));
    EXPECT_FALSE(page.lecture.has_value());
    EXPECT_EQ(page.tableau_colonnes->rowCount(), 7);
}

TEST(Fichier, une_date_se_lit_jour_mois_annee) {
    Poste p(eleves_etudiants_historique());
    p.page->ouvrir(p.ecrire(u("eleves.ods"), tableur::ecrire_ods(u("Liste"), rangees(2))));
    ASSERT_EQ(p.page->tableau_colonnes->rowCount(), 7);
    EXPECT_EQ(p.cellule(4, 1), u("12/03/2014 · 12/03/2014"));
    EXPECT_EQ(p.cellule(3, 1), u("770001122 · 770001123"));
}

TEST(Fichier, fichiers_refuses_la_page_reste_comme_elle_etait) {
    Poste p(eleves_etudiants_historique());
    page_import::PageImport& page = *p.page;
    page.ouvrir(p.ecrire(u("eleves.xlsx"), eleves(4)));
    ASSERT_EQ(page.tableau_colonnes->rowCount(), 7);

    // A path that does not read, then a file past 50 MiB: the page as it was, the reason said.
    page.ouvrir(p.dossier.filePath(u("absent.xlsx")));
    EXPECT_TRUE(p.bandeau().startsWith(u("Le fichier ne se lit pas : "))) << p.bandeau().toStdString();
    const QString lourd = p.ecrire(u("lourd.csv"), QByteArray("Nom;Prénom\n"));
    {
        QFile f(lourd);
        ASSERT_TRUE(f.resize(page_import::OCTETS_MAX + 1));
    }
    page.ouvrir(lourd);
    EXPECT_EQ(p.bandeau(), page_import::TROP_LOURD);
    EXPECT_EQ(page.bandeau->ton, u("erreur"));
    EXPECT_EQ(page.nom_fichier->text(), u("eleves.xlsx"));
    EXPECT_EQ(page.tableau_colonnes->rowCount(), 7);
    EXPECT_EQ(page.octets.size(), eleves(4).size());
    ASSERT_TRUE(page.lecture.has_value());
    EXPECT_EQ(page.lecture->lignes.size(), 4);

    // A content that is no workbook: its sentence, the tables emptied, the new name kept.
    page.ouvrir(p.ecrire(u("faux.xlsx"), QByteArray("PK\x03\x04 pas une archive")));
    EXPECT_EQ(page.nom_fichier->text(), u("faux.xlsx"));
    EXPECT_FALSE(p.bandeau().isEmpty());
    EXPECT_EQ(page.tableau_colonnes->rowCount(), 0);
    EXPECT_FALSE(page.lecture.has_value());
}

TEST(Fichier, comptes_de_la_page_en_francais) {
    struct Cas {
        int lignes;
        QString attendu;
    };
    for (const Cas& c : std::vector<Cas>{{0, u("Lecture de 0 ligne…")},
                                         {1, u("Lecture de 1 ligne…")},
                                         {2, u("Lecture de 2 lignes…")},
                                         {1250, u("Lecture de 1\u202F250 lignes…")}})
        EXPECT_EQ(page_import::texte_de_lecture(c.lignes), c.attendu) << c.lignes;
}

TEST(Fichier, au_clavier_seul_en_1024_sur_600) {
    Poste p(eleves_etudiants_historique());
    page_import::PageImport& page = *p.page;
    page.window()->resize(1024, 600);
    page.ouvrir(p.ecrire(u("eleves.xlsx"), eleves(3)));
    ASSERT_EQ(page.tableau_colonnes->rowCount(), 7);
    page.choix_type->setFocus();
    QList<QWidget*> parcours;
    for (int i = 0; i < 40 && parcours.size() < 40; ++i) {
        QWidget* f = QApplication::focusWidget();
        if (!f || parcours.contains(f)) break;
        parcours << f;
        QTest::keyClick(f, Qt::Key_Tab);
    }
    // The choices, the file button, the enrolment's day (the year has begun), the column table and
    // each of its lists, in this order.
    const QList<QWidget*> attendus = {page.choix_type,   page.bouton_fichier, page.choix_format,     page.choix_annee,
                                      page.choix_classe, page.choix_date,     page.tableau_colonnes, p.choix(0),
                                      p.choix(6),        page.choix_doublons};
    int precedent = -1;
    for (QWidget* w : attendus) {
        const int rang = int(parcours.indexOf(w));
        EXPECT_GT(rang, precedent) << (w ? w->objectName().toStdString() : std::string());
        precedent = std::max(precedent, rang);
    }
    EXPECT_EQ(parcours.indexOf(p.choix(1)), parcours.indexOf(p.choix(0)) + 1);

    // A list reached by Tab takes a choice from the keyboard, and keeps the keyboard.
    p.choix(2)->setFocus();
    QTest::keyClick(p.choix(2), Qt::Key_End);
    EXPECT_EQ(QApplication::focusWidget(), p.choix(2));
    EXPECT_NE(p.choix(2)->currentIndex(), 0);
}

TEST(Fichier, le_bouton_du_fichier_passe_par_le_guichet) {
    Poste p(eleves_etudiants_historique());
    const QString chemin = p.ecrire(u("eleves.xlsx"), eleves(2));
    QString reponse;
    QStringList filtres;
    modale::Guichet g;
    g.fichier_a_ouvrir = [&](QWidget*, const QString& titre, const QString&, const QString& filtre) {
        filtres << titre + u(" | ") + filtre;
        return reponse;
    };
    modale::GuichetTemporaire guichet(g);
    QTest::mouseClick(p.page->bouton_fichier, Qt::LeftButton);
    EXPECT_EQ(p.page->nom_fichier->text(), u("Aucun fichier."));
    EXPECT_EQ(p.page->tableau_colonnes->rowCount(), 0);
    reponse = chemin;
    QTest::mouseClick(p.page->bouton_fichier, Qt::LeftButton);
    EXPECT_EQ(p.page->nom_fichier->text(), u("eleves.xlsx"));
    EXPECT_EQ(p.page->tableau_colonnes->rowCount(), 7);
    ASSERT_EQ(filtres.size(), 2);
    EXPECT_EQ(filtres[0], u("La liste à importer | Tableurs (*.xlsx *.xls *.ods *.csv *.tsv *.json *.yaml *.xlsm *.txt "
                            "*.yml);;Excel (.xlsx) (*.xlsx);;Excel 97-2003 (.xls) (*.xls);;LibreOffice (.ods) (*.ods);;"
                            "CSV (.csv) (*.csv);;TSV (.tsv) (*.tsv);;JSON (.json) (*.json);;YAML (.yaml) (*.yaml);;"
                            "Tous (*)"));
}
