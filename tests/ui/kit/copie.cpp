// CTest label: gestes
// Choosing rows and copying them: the chosen rows, the tab-separated text (hidden columns, titles
// without their filter marks, white space folded), and the copy trio of a right click.
#include "outils.h"
#include "ui/kit/widgets.h"

#include <gtest/gtest.h>

#include <QLabel>

using namespace gestes_tests;

namespace {

// Fills small tables, selects or right-clicks in them, and compares the text that reaches the
// clipboard or the menu. Unless a test overwrites a cell, its text is "row.column", so 3.1 in an
// expected string names row 3, column 1. A right click goes through two calls in order:
// choisir_sous_la_souris settles the selection and returns the touched cell, then ajouter_la_copie
// uses that cell and the selection to build the entries. Both rest on lignes_choisies and tsv,
// which the first two tests check alone. FINE is the narrow no-break space that groups digits.
const QChar FINE(0x202F);

}  // namespace

TEST(Copie, TexteEnColonnesSansLaColonneCacheeEtAvecDesBlancsReplies) {
    QWidget fenetre;
    auto* t =
        table(&fenetre, 4,
              {QStringLiteral("● Nom"), QStringLiteral("Code"), QStringLiteral("●● Montant"), QStringLiteral("Note")});
    // A number as the tables write it, a cell with tabs, line breaks and leading spaces, a cell
    // with a zero-width space (not white space), and a cell holding only a widget.
    tableau::Cellule montant;
    montant.texte = QStringLiteral("1") + FINE + QStringLiteral("250") + FINE + QStringLiteral("000,50");
    montant.nombre = true;
    tableau::poser_cellule(t, 1, 2, montant);
    tableau::poser_cellule(t, 1, 0, QStringLiteral("   Aya\tKoné\nbis  "));
    // The no-break space and the line separator (0x2028) must each come out as a plain space,
    // while the zero-width space stays in place.
    tableau::poser_cellule(t, 3, 0,
                           QStringLiteral("a") + QChar(0x200B) + QStringLiteral("b") + QChar(0x00A0) +
                               QStringLiteral("c") + QChar(0x2028) + QStringLiteral("d"));
    // takeItem hands the item over to the caller, so it is deleted here. The cell then has no item
    // at all, and its field must come out empty rather than vanish.
    delete t->takeItem(3, 2);
    t->setCellWidget(3, 2, new QLabel(QStringLiteral("image")));
    t->setColumnHidden(1, true);
    montrer(fenetre, t);

    EXPECT_EQ(widgets::colonnes_visibles(t), (QList<int>{0, 2, 3}));
    const QString attendu = QStringLiteral("a") + QChar(0x200B) + QStringLiteral("b c d\t\t3.3");
    // Rows given explicitly are copied in the order given, repeats included: 3, 1, 3 yields three
    // lines. No line break follows the last one.
    EXPECT_EQ(widgets::tsv(t, QList<int>{3, 1, 3}),
              attendu + QStringLiteral("\nAya Koné bis\t1 250 000,50\t1.3\n") + attendu);
    // The marks go together with the space after them: "●● Montant" is copied as "Montant".
    EXPECT_EQ(widgets::tsv(t, QList<int>{0}, true), QStringLiteral("Nom\tMontant\tNote\n0.0\t0.2\t0.3"));

    // A moved section keeps its number: the copy follows the column numbers.
    t->horizontalHeader()->moveSection(3, 0);
    EXPECT_EQ(widgets::tsv(t, QList<int>{0}), QStringLiteral("0.0\t0.2\t0.3"));

    // A header without an item gives an empty title; every row has as many fields as columns.
    delete t->takeHorizontalHeaderItem(3);
    // The line of titles still ends with a tab, so the empty third title keeps its place above
    // 2.3.
    EXPECT_EQ(widgets::tsv(t, QList<int>{2}, true), QStringLiteral("Nom\tMontant\t\n2.0\t2.2\t2.3"));
}

TEST(Copie, LignesChoisiesSansDoublonNiLigneCachee) {
    QWidget fenetre;
    auto* t = table(&fenetre, 6, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // Selecting by cell lets a row be chosen through some of its cells, which whole-row selection
    // would not show.
    t->setSelectionBehavior(QAbstractItemView::SelectItems);
    montrer(fenetre, t);

    EXPECT_TRUE(widgets::lignes_choisies(t).isEmpty());
    EXPECT_EQ(widgets::tsv(t), QString());
    // nullopt stands for the chosen rows. With none chosen, the titles still come out, alone and
    // without a line break.
    EXPECT_EQ(widgets::tsv(t, std::nullopt, true), QStringLiteral("A\tB\tC"));

    for (const auto& [r, c] : std::initializer_list<std::pair<int, int>>{{4, 0}, {4, 2}, {2, 1}, {2, 0}}) {
        t->selectionModel()->select(t->model()->index(r, c), QItemSelectionModel::Select);
    }
    // Four cells in two rows, selected from the bottom up, give each row once and in ascending
    // order.
    EXPECT_EQ(widgets::lignes_choisies(t), (QList<int>{2, 4}));
    EXPECT_EQ(widgets::tsv(t), QStringLiteral("2.0\t2.1\t2.2\n4.0\t4.1\t4.2"));

    // A hidden row, or a selected cell in a hidden column, does not count.
    t->setRowHidden(4, true);
    EXPECT_EQ(widgets::lignes_choisies(t), (QList<int>{2}));
    t->setColumnHidden(1, true);
    t->setColumnHidden(0, true);
    // Row 2 was selected through columns 0 and 1 only. Once both are hidden it no longer counts,
    // even though column 2 is still visible.
    EXPECT_TRUE(widgets::lignes_choisies(t).isEmpty());
}

TEST(Copie, ClicDroitHorsDesLignesNeChangeRienNiLeMenu) {
    QWidget fenetre;
    auto* t = table(&fenetre, 3, {QStringLiteral("A"), QStringLiteral("B")});
    montrer(fenetre, t);
    choisir(t, {1});

    // This point lies 20 pixels under the last row, and the next one 20 pixels past the last
    // column: both fall on the bare viewport.
    const QPoint dessous(centre(t, 2, 0).x(), t->visualRect(t->model()->index(2, 0)).bottom() + 20);
    EXPECT_EQ(widgets::choisir_sous_la_souris(t, dessous), (std::pair<int, int>{-1, -1}));
    const QPoint a_droite(t->visualRect(t->model()->index(0, 1)).right() + 20, centre(t, 0, 1).y());
    EXPECT_EQ(widgets::choisir_sous_la_souris(t, a_droite), (std::pair<int, int>{-1, -1}));
    EXPECT_EQ(widgets::lignes_choisies(t), (QList<int>{1}));

    widgets::MenuContextuel menu;
    menu.geste(QStringLiteral("Modifier…"));
    // Row 1 is still chosen, yet a touched row of -1 is enough to add nothing.
    widgets::ajouter_la_copie(&menu, t, -1, -1);
    EXPECT_EQ(menu.actions().size(), 1);  // no separator, no entry
}

TEST(Copie, ClicDroitSurUneLigneHorsSelectionLaRemplace) {
    QWidget fenetre;
    auto* t = table(&fenetre, 6, {QStringLiteral("A"), QStringLiteral("B")});
    montrer(fenetre, t);
    choisir(t, {0, 2, 4});

    EXPECT_EQ(widgets::choisir_sous_la_souris(t, centre(t, 3, 1)), (std::pair<int, int>{3, 1}));
    EXPECT_EQ(widgets::lignes_choisies(t), (QList<int>{3}));
    // The current cell has to follow the click as well, not just the selection.
    EXPECT_EQ(t->currentIndex().row(), 3);

    widgets::MenuContextuel menu;
    widgets::ajouter_la_copie(&menu, t, 3, 1);
    EXPECT_EQ(menu.libelles(), (QStringList{QStringLiteral("Copier « 3.1 »"), QStringLiteral("Copier la ligne"),
                                            QStringLiteral("Copier avec les titres de colonnes")}));
    EXPECT_EQ(menu.actions().first()->text(), QStringLiteral("Copier « 3.1 »"));
    // In a Qt menu, what follows the tab is displayed as the shortcut. libelles() gives the entry
    // without that part.
    EXPECT_TRUE(menu.entree(QStringLiteral("Copier la ligne"))->text().endsWith(QStringLiteral("\tCtrl+C")));
    ASSERT_TRUE(prendre(&menu, QStringLiteral("Copier la ligne")));
    EXPECT_EQ(presse_papiers(), QStringLiteral("3.0\t3.1"));
    ASSERT_TRUE(prendre(&menu, QStringLiteral("Copier « ")));
    EXPECT_EQ(presse_papiers(), QStringLiteral("3.1"));
}

TEST(Copie, ClicDroitSurUneLigneChoisieGardeLesTrois) {
    QWidget fenetre;
    auto* t = table(&fenetre, 6, {QStringLiteral("A"), QStringLiteral("● B")});
    montrer(fenetre, t);
    choisir(t, {5, 1, 3});

    EXPECT_EQ(widgets::choisir_sous_la_souris(t, centre(t, 3, 0)), (std::pair<int, int>{3, 0}));
    EXPECT_EQ(widgets::lignes_choisies(t), (QList<int>{1, 3, 5}));
    // The current cell moves to the click without reducing the selection to that row.
    EXPECT_EQ(t->currentIndex(), t->model()->index(3, 0));

    widgets::MenuContextuel menu;
    menu.geste(QStringLiteral("Ouvrir"));
    widgets::ajouter_la_copie(&menu, t, 3, 0);
    // The separator appears because the menu already held "Ouvrir". libelles() does not count it,
    // so mid(1) below skips "Ouvrir" alone.
    EXPECT_TRUE(menu.actions().at(1)->isSeparator());
    EXPECT_EQ(menu.libelles().mid(1),
              (QStringList{QStringLiteral("Copier « 3.0 »"), QStringLiteral("Copier les 3 lignes"),
                           QStringLiteral("Copier avec les titres de colonnes")}));
    // The rows are read when the entry is chosen.
    ASSERT_TRUE(prendre(&menu, QStringLiteral("Copier les 3 lignes")));
    // The rows were chosen as 5, 1, 3 but are copied in table order.
    EXPECT_EQ(presse_papiers(), QStringLiteral("1.0\t1.1\n3.0\t3.1\n5.0\t5.1"));
    ASSERT_TRUE(prendre(&menu, QStringLiteral("Copier avec les titres")));
    EXPECT_EQ(presse_papiers(), QStringLiteral("A\tB\n1.0\t1.1\n3.0\t3.1\n5.0\t5.1"));
}

TEST(Copie, TrioSansCelluleEtLibelleCourt) {
    QWidget fenetre;
    auto* t = table(&fenetre, 3, {QStringLiteral("A"), QStringLiteral("B")});
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    const QString quarante =
        QStringLiteral("é").repeated(8) + QStringLiteral("0123456789").repeated(3) + QStringLiteral("ab");
    // 8 + 30 + 2 characters. The label keeps the first 31 and adds an ellipsis, 32 in all, while
    // the clipboard receives the full 40.
    ASSERT_EQ(quarante.size(), 40);
    tableau::poser_cellule(t, 1, 1, quarante);
    tableau::poser_cellule(t, 2, 1, QString());
    montrer(fenetre, t);

    {
        // No chosen row: the titles entry copies the title line and the touched row.
        widgets::MenuContextuel menu;
        widgets::ajouter_la_copie(&menu, t, 1, 1);
        EXPECT_EQ(menu.libelles().first(),
                  QStringLiteral("Copier « ") + quarante.left(31) + QChar(0x2026) + QStringLiteral(" »"));
        ASSERT_TRUE(prendre(&menu, menu.actions().first()->text()));
        EXPECT_EQ(presse_papiers(), quarante);
        ASSERT_TRUE(prendre(&menu, QStringLiteral("Copier avec")));
        EXPECT_EQ(presse_papiers(), QStringLiteral("A\tB\n1.0\t") + quarante);
    }
    // Two ways to have no cell to offer: no column touched (-1), or a touched cell whose text is
    // empty. The entry for the cell is then left out and the two others remain.
    for (const auto& [rang, colonne] : std::initializer_list<std::pair<int, int>>{{0, -1}, {2, 1}}) {
        widgets::MenuContextuel menu;
        widgets::ajouter_la_copie(&menu, t, rang, colonne);
        EXPECT_EQ(menu.libelles(), (QStringList{QStringLiteral("Copier la ligne"),
                                                QStringLiteral("Copier avec les titres de colonnes")}));
    }
    // A table that chooses one row at a time never offers the entry counting rows.
    choisir(t, {0});
    widgets::choisir_sous_la_souris(t, centre(t, 2, 0));
    // Row 2 replaces row 0, so the chosen row and the touched row are the same one.
    EXPECT_EQ(widgets::lignes_choisies(t), (QList<int>{2}));
    widgets::MenuContextuel menu;
    widgets::ajouter_la_copie(&menu, t, 2, 0);
    EXPECT_TRUE(menu.entree(QStringLiteral("Copier la ligne")));
    EXPECT_FALSE(menu.entree(QStringLiteral("Copier les ")));
}
