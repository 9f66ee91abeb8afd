// CTest label: saisie_jamais_perdue
// On a school computer's window (1016 x 560) the grade grid scrolled sideways to « Appréciation »
// still shows the beginning of each pupil's name beside his cells: Tab walks the first pupils'
// stops and, at each appreciation, the strip of names over the grid's left edge shows that row,
// its name column starting at the strip's left edge, wide enough for the name's first letters.
#include "devoir_ouvert.h"

#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "ui/enseignant/notes.h"
#include "ui/kit/base_mesures.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using essai_devoir::ouvrir_un_devoir;
using notes::COL_APPRECIATION;
using notes::COL_NOTE;

}  // namespace

TEST(BandeDesNoms, LeDebutDuNomSeLitAcoteDeLAppreciation) {
    parcours::PosteEnseignant poste;
    notes::EcranNotes* ecran = ouvrir_un_devoir(*poste.espace, petits_ecrans::PETITE_FENETRE);
    ASSERT_NE(ecran, nullptr);
    QTableWidget* grille = ecran->saisie->grille;
    soutien::cliquer_cellule(grille, 0, COL_NOTE);
    int vues = 0;
    for (int pas = 0; pas < 3 * 4; ++pas) {
        SCOPED_TRACE(pas);
        ASSERT_TRUE(soutien::touche_au_clavier(Qt::Key_Tab));
        petits_ecrans::tourner(20);
        const QModelIndex ici = grille->currentIndex();
        ASSERT_TRUE(ici.isValid());
        if (ici.column() != COL_APPRECIATION) continue;
        // The window is too narrow for the whole grid: the appreciation scrolled the names aside.
        ASSERT_GT(grille->horizontalScrollBar()->value(), 0);
        ++vues;
        auto* bande = grille->findChild<QTableView*>(QStringLiteral("BandeDesNoms"));
        ASSERT_NE(bande, nullptr);
        ASSERT_TRUE(bande->isVisible());
        // Over the grid's viewport, from its left edge, the name column from its start.
        const QRect vue = grille->viewport()->geometry();
        EXPECT_EQ(bande->geometry().left(), vue.left());
        EXPECT_EQ(bande->geometry().top(), vue.top());
        EXPECT_EQ(bande->columnViewportPosition(0), 0);
        EXPECT_GE(bande->width(), std::min(petits_ecrans::NOM_LU, grille->columnWidth(0)));
        // The row of the cell edited, at the same height as in the grid, holding his name.
        const QModelIndex nom = bande->model()->index(ici.row(), 0);
        const QRect dans_la_bande = bande->visualRect(nom);
        const QRect dans_la_grille = grille->visualRect(grille->model()->index(ici.row(), 0));
        EXPECT_EQ(dans_la_bande.top(), dans_la_grille.top());
        EXPECT_TRUE(bande->viewport()->rect().intersects(dans_la_bande));
        const QString texte = nom.data().toString();
        EXPECT_EQ(texte, soutien::texte_de_cellule(grille, ici.row(), 0));
        ASSERT_GE(texte.size(), 3);
        EXPECT_LT(QFontMetrics(bande->font()).horizontalAdvance(texte.left(3)), dans_la_bande.width());
        // The strip ends where the name column does: the appreciation beside it stays whole in view.
        EXPECT_LE(bande->geometry().right(), vue.left() + grille->columnViewportPosition(1) + 1);
    }
    EXPECT_GE(vues, 3);
    ASSERT_TRUE(soutien::touche_au_clavier(Qt::Key_Escape));
}
