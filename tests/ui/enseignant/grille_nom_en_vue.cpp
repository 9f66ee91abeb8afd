// CTest label: rien_ne_se_perd
// The pupil's name stays in view beside every column of the grade grid on a school computer's
// window, at 1016 x 560 and at 1024 x 600: Tab walks every stop of the first pupils (mark,
// absence, appreciation) and, at each, the first letters of the name of the pupil edited show in
// the grid's viewport, on his row; an appreciation typed there keeps it in view; the grid scrolled
// sideways as far as its bar goes, then a click on a pupil's « Appréciation » cell, too.
#include "devoir_ouvert.h"

#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "ui/enseignant/notes.h"
#include "ui/kit/base_mesures.h"

#include <QScrollBar>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using essai_devoir::ouvrir_un_devoir;
using notes::COL_APPRECIATION;
using notes::COL_NOTE;

QString texte(const QTableWidget* t, int r, int c) { return soutien::texte_de_cellule(t, r, c); }

using petits_ecrans::NOM_LU;
using petits_ecrans::part_en_vue;

// The name of the row of `ici` in view: its first letters, on a row shown.
void nom_en_vue(const QTableWidget* grille, const QModelIndex& ici) {
    ASSERT_TRUE(ici.isValid());
    EXPECT_GE(part_en_vue(grille, 0), std::min(NOM_LU, grille->columnWidth(0)))
        << "le nom de « " << texte(grille, ici.row(), 0).toStdString() << " » sort de la vue en colonne "
        << ici.column() << " (grille de " << grille->viewport()->width() << " px, colonnes " << grille->columnWidth(0)
        << " " << grille->columnWidth(1) << " " << grille->columnWidth(2) << " " << grille->columnWidth(3) << " "
        << grille->columnWidth(4) << ", décalage " << grille->horizontalScrollBar()->value() << ")";
    const QRect ligne = grille->visualRect(grille->model()->index(ici.row(), 0));
    EXPECT_TRUE(grille->viewport()->rect().intersects(ligne));
}

const QSize TAILLES[] = {petits_ecrans::PETITE_FENETRE, QSize(1024, 600)};

}  // namespace

TEST(GrilleNomEnVue, TabSurChaqueColonneGardeLeNomEnVue) {
    for (const QSize& taille : TAILLES) {
        SCOPED_TRACE(std::to_string(taille.width()) + "x" + std::to_string(taille.height()));
        parcours::PosteEnseignant poste;
        notes::EcranNotes* ecran = ouvrir_un_devoir(*poste.espace, taille);
        ASSERT_NE(ecran, nullptr);
        ASSERT_EQ(poste.espace->size(), taille);
        QTableWidget* grille = ecran->saisie->grille;
        soutien::cliquer_cellule(grille, 0, COL_NOTE);
        int appreciations = 0;
        for (int pas = 0; pas < 3 * ecran::LIGNES_EN_VUE; ++pas) {
            SCOPED_TRACE(pas);
            ASSERT_TRUE(soutien::touche_au_clavier(Qt::Key_Tab));
            const QModelIndex ici = grille->currentIndex();
            nom_en_vue(grille, ici);
            if (ici.column() != COL_APPRECIATION) continue;
            ++appreciations;
            // An appreciation typed there: the name still in view.
            if (appreciations == 1) {
                soutien::frapper(QApplication::focusWidget(),
                                 QStringLiteral("Travail sérieux, des progrès nets en calcul mental ce trimestre"));
                QApplication::processEvents();
                nom_en_vue(grille, grille->currentIndex());
            }
        }
        EXPECT_GE(appreciations, ecran::LIGNES_EN_VUE - 1);
        ASSERT_TRUE(soutien::touche_au_clavier(Qt::Key_Escape));
    }
}

TEST(GrilleNomEnVue, UnClicSurLAppreciationGardeLeNomEnVue) {
    for (const QSize& taille : TAILLES) {
        SCOPED_TRACE(std::to_string(taille.width()) + "x" + std::to_string(taille.height()));
        parcours::PosteEnseignant poste;
        notes::EcranNotes* ecran = ouvrir_un_devoir(*poste.espace, taille);
        ASSERT_NE(ecran, nullptr);
        QTableWidget* grille = ecran->saisie->grille;
        for (int rang : {0, 2}) {
            SCOPED_TRACE(rang);
            // The grid scrolled sideways as far as its bar goes, by clicks at the right end of
            // the bar's groove, then a click on the part of the cell in view.
            QScrollBar* barre = grille->horizontalScrollBar();
            ASSERT_TRUE(barre->isVisible());
            for (int i = 0; i < 20 && barre->value() < barre->maximum(); ++i) {
                QTest::mouseClick(barre, Qt::LeftButton, Qt::NoModifier,
                                  QPoint(barre->width() - barre->height() - 2, barre->height() / 2));
                petits_ecrans::tourner(20);
            }
            ASSERT_EQ(barre->value(), barre->maximum());
            nom_en_vue(grille, grille->model()->index(rang, COL_APPRECIATION));
            const QRect vu =
                grille->visualRect(grille->model()->index(rang, COL_APPRECIATION)) & grille->viewport()->rect();
            ASSERT_FALSE(vu.isEmpty());
            QTest::mouseClick(grille->viewport(), Qt::LeftButton, Qt::NoModifier, vu.center());
            petits_ecrans::tourner(QApplication::doubleClickInterval() + 50);
            ASSERT_EQ(grille->currentIndex().row(), rang);
            ASSERT_EQ(grille->currentIndex().column(), COL_APPRECIATION);
            nom_en_vue(grille, grille->currentIndex());
        }
    }
}
