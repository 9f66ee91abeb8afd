// CTest label: export_fidele_suite
// « Copier la grille » of the grade grid, on the demo instance in the teacher's shown workspace:
// with one pupil marked absent by the keyboard and his row alone chosen, the clipboard holds a title
// line and every row of the grid, each column as the grid shows it, the absence box as « Oui » or
// « Non ».
#include "soutien/banc_des_parcours.h"

#include "soutien/clavier_souris.h"
#include "ui/enseignant/notes.h"
#include "ui/kit/widgets.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using notes::COL_ABSENT;

void cliquer_cellule(QTableWidget* t, int r, int c) {
    const QRect rect = t->visualRect(t->model()->index(r, c));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QApplication::processEvents();
}

TEST(FideleGrille, CopierLaGrilleCopieChaqueRangeeEtLaColonneAbsent) {
    parcours::PosteEnseignant p;
    ASSERT_TRUE(parcours::ouvrir_du_volet(*p.espace, QStringLiteral("Notes")));
    auto* ecran = qobject_cast<notes::EcranNotes*>(p.espace->ecran_courant());
    ASSERT_NE(ecran, nullptr);
    notes::PanneauSaisie& saisie = *ecran->saisie;
    QTableWidget* grille = saisie.grille;
    // The first evaluation whose grid can be written and holds a whole class.
    bool ouverte = false;
    for (int r = 0; r < saisie.liste->rowCount() && !ouverte; ++r) {
        cliquer_cellule(saisie.liste, r, 0);
        ouverte = saisie.bouton_enregistrer->isEnabled() && grille->rowCount() >= 20;
    }
    ASSERT_TRUE(ouverte);
    const int rangs = grille->rowCount();

    // The second pupil marked absent with the space bar on his box, which leaves his row chosen.
    cliquer_cellule(grille, 1, COL_ABSENT);
    const Qt::CheckState avant = grille->item(1, COL_ABSENT)->checkState();
    QTest::keyClick(grille, Qt::Key_Space);
    QApplication::processEvents();
    ASSERT_NE(grille->item(1, COL_ABSENT)->checkState(), avant);
    const bool absent = grille->item(1, COL_ABSENT)->checkState() == Qt::Checked;
    // Then the pupil's name clicked: his row alone is chosen.
    cliquer_cellule(grille, 1, 0);
    ASSERT_EQ(widgets::lignes_choisies(grille), QList<int>{1});

    QApplication::clipboard()->clear();
    const QPoint ici = grille->visualRect(grille->model()->index(1, COL_ABSENT)).center();
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // No right click reaches the offscreen display: the menu the grid builds there, shown where
        // the click would be and its entry taken by the arrows and Return.
        widgets::MenuContextuel* menu = saisie.menu_de_la_grille(ici);
        ASSERT_NE(menu, nullptr);
        QAction* copier = menu->entree(QStringLiteral("Copier la grille"));
        ASSERT_NE(copier, nullptr);
        ASSERT_TRUE(soutien::prendre_dans_le_menu(menu, copier, grille->viewport()->mapToGlobal(ici)));
    } else {
        // A right click on the pupil's box through the window system, then a click on the entry.
        QWindow* fenetre = p.espace->windowHandle();
        ASSERT_NE(fenetre, nullptr);
        QTest::mouseClick(fenetre, Qt::RightButton, Qt::NoModifier, grille->viewport()->mapTo(p.espace.get(), ici));
        widgets::MenuContextuel* menu = nullptr;
        ASSERT_TRUE(parcours::attendre([&] {
            menu = qobject_cast<widgets::MenuContextuel*>(QApplication::activePopupWidget());
            return menu != nullptr && menu->isVisible();
        }));
        QAction* copier = menu->entree(QStringLiteral("Copier la grille"));
        ASSERT_NE(copier, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(copier).center());
        ASSERT_TRUE(parcours::attendre([] { return !QApplication::clipboard()->text().isEmpty(); }));
    }

    const QStringList lignes = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lignes.size(), rangs + 1) << QApplication::clipboard()->text().toStdString();
    QList<int> colonnes;
    QStringList titres;
    for (int c = 0; c < grille->columnCount(); ++c) {
        if (grille->isColumnHidden(c)) continue;
        colonnes << c;
        titres << tableau::titre_de_la_colonne(grille, c);
    }
    EXPECT_EQ(lignes[0], titres.join(QLatin1Char('\t')));
    const qsizetype ou_absent = colonnes.indexOf(COL_ABSENT);
    ASSERT_GE(ou_absent, 0);
    int absents = 0;
    for (int r = 0; r < rangs; ++r) {
        const QStringList champs = lignes[r + 1].split(QLatin1Char('\t'));
        ASSERT_EQ(champs.size(), colonnes.size()) << r;
        for (qsizetype i = 0; i < colonnes.size(); ++i) {
            const QTableWidgetItem* item = grille->item(r, colonnes[i]);
            if (colonnes[i] == COL_ABSENT) {
                const bool coche = item && item->checkState() == Qt::Checked;
                absents += coche;
                EXPECT_EQ(champs[i], coche ? QStringLiteral("Oui") : QStringLiteral("Non")) << r;
            } else {
                EXPECT_EQ(champs[i], item ? item->text().simplified() : QString()) << r << " " << colonnes[i];
            }
        }
    }
    EXPECT_EQ(lignes[2].split(QLatin1Char('\t')).value(ou_absent),
              absent ? QStringLiteral("Oui") : QStringLiteral("Non"));
    EXPECT_GE(absents, absent ? 1 : 0);
}

}  // namespace
