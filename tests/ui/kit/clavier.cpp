// CTest label: gestes
// The keyboard and the right click of a table: keys bound on the table itself, Shift+F10 placed
// on the current row, and the read-only tables of the record windows.
#include "outils.h"
#include "ui/kit/widgets.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QLineEdit>

using namespace gestes_tests;

namespace {

// A right click on the table's viewport, as the toolkit delivers it.
void clic_droit(QTableWidget* t, const QPoint& position) {
    QContextMenuEvent evenement(QContextMenuEvent::Mouse, position, t->viewport()->mapToGlobal(position));
    QApplication::sendEvent(t->viewport(), &evenement);
}

}  // namespace

TEST(Clavier, LaToucheDeCopieNeCopieQueLeTableauQuiALeFocus) {
    QWidget fenetre;
    auto* disposition = new QVBoxLayout(&fenetre);
    auto* a = table(&fenetre, 4, {QStringLiteral("A"), QStringLiteral("B")});
    auto* b = table(&fenetre, 4, {QStringLiteral("A"), QStringLiteral("B")});
    widgets::clavier_du_tableau(a);
    widgets::clavier_du_tableau(b);
    b->setColumnHidden(0, true);
    montrer(fenetre, b);
    ASSERT_EQ(QApplication::focusWidget(), b);
    choisir(a, {0});
    choisir(b, {3, 0, 2});

    poser_presse_papiers(QStringLiteral("avant"));
    EXPECT_TRUE(taper(b, Qt::Key_C, Qt::ControlModifier));
    EXPECT_EQ(presse_papiers(), QStringLiteral("0.1\n2.1\n3.1"));  // no title line
    a->setFocus();
    EXPECT_TRUE(taper(a, Qt::Key_C, Qt::ControlModifier));
    EXPECT_EQ(presse_papiers(), QStringLiteral("0.0\t0.1"));

    // No chosen row (Ctrl and a click let the one go): the key is taken, the clipboard keeps its
    // content.
    QTest::mouseClick(a->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(a, 0, 0));
    ASSERT_TRUE(widgets::lignes_choisies(a).isEmpty());
    poser_presse_papiers(QStringLiteral("avant"));
    EXPECT_TRUE(taper(a, Qt::Key_C, Qt::ControlModifier));
    EXPECT_EQ(presse_papiers(), QStringLiteral("avant"));

    // While another widget has the keyboard, the tables' keys do not answer.
    auto* saisie = new QLineEdit(&fenetre);
    disposition->addWidget(saisie);
    saisie->show();
    saisie->setFocus();
    EXPECT_FALSE(taper(saisie, Qt::Key_C, Qt::ControlModifier));
    EXPECT_EQ(presse_papiers(), QStringLiteral("avant"));
}

TEST(Clavier, EntreeOuvreLaLigneChoisie) {
    QWidget fenetre;
    auto* t = table(&fenetre, 4, {QStringLiteral("A")});
    int ouvertures = 0;
    widgets::clavier_du_tableau(t, [&ouvertures]() { ++ouvertures; });
    montrer(fenetre, t);

    taper(t, Qt::Key_Return);
    EXPECT_EQ(ouvertures, 0);
    choisir(t, {2});
    EXPECT_TRUE(taper(t, Qt::Key_Return));
    EXPECT_EQ(ouvertures, 1);
    EXPECT_TRUE(taper(t, Qt::Key_Enter, Qt::KeypadModifier));
    EXPECT_EQ(ouvertures, 2);
    EXPECT_FALSE(taper(t, Qt::Key_Return, Qt::ShiftModifier));
    EXPECT_FALSE(taper(t, Qt::Key_Return, Qt::ControlModifier));
    EXPECT_EQ(ouvertures, 2);
    // Without a menu the table keeps its context-menu policy.
    EXPECT_EQ(t->contextMenuPolicy(), Qt::DefaultContextMenu);
}

TEST(Clavier, MajF10AvecEtSansCelluleCourante) {
    QWidget fenetre;
    auto* t = table(&fenetre, 8, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    QList<QPoint> demandes;
    widgets::clavier_du_tableau(t, {}, [&demandes, t](const QPoint& p) {
        demandes << p;
        widgets::choisir_sous_la_souris(t, p);
    });
    montrer(fenetre, t);
    EXPECT_EQ(t->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_FALSE(taper(t, Qt::Key_Return));  // a table wired with a menu only has no Enter

    // A current cell whose row is not chosen: its centre, and the row becomes the chosen one
    // (Shift being held changes nothing).
    choisir(t, {1, 2});
    aller_sans_choisir(t, 5, 2);
    ASSERT_EQ(widgets::lignes_choisies(t), (QList<int>{1, 2}));
    EXPECT_TRUE(taper(t, Qt::Key_F10, Qt::ShiftModifier));
    ASSERT_EQ(demandes.size(), 1);
    EXPECT_EQ(demandes.last(), centre(t, 5, 2));
    EXPECT_EQ(widgets::lignes_choisies(t), (QList<int>{5}));

    // No current cell but chosen rows: the first chosen row's cell in column 0.
    choisir(t, {6, 3});
    t->selectionModel()->clearCurrentIndex();
    ASSERT_FALSE(t->currentIndex().isValid());
    EXPECT_TRUE(taper(t, Qt::Key_F10, Qt::ShiftModifier));
    ASSERT_EQ(demandes.size(), 2);
    EXPECT_EQ(demandes.last(), centre(t, 3, 0));
    EXPECT_EQ(widgets::lignes_choisies(t), (QList<int>{3, 6}));

    // Neither: the centre of the viewport.
    t->clearSelection();
    t->selectionModel()->clearCurrentIndex();
    EXPECT_TRUE(taper(t, Qt::Key_F10, Qt::ShiftModifier));
    ASSERT_EQ(demandes.size(), 3);
    EXPECT_EQ(demandes.last(), t->viewport()->rect().center());

    // The copy key still copies on a table wired with a menu only.
    choisir(t, {4});
    EXPECT_TRUE(taper(t, Qt::Key_C, Qt::ControlModifier));
    EXPECT_EQ(presse_papiers(), QStringLiteral("4.0\t4.1\t4.2"));

    // The right click reaches the same function.
    clic_droit(t, centre(t, 7, 1));
    ASSERT_EQ(demandes.size(), 4);
    EXPECT_EQ(demandes.last(), centre(t, 7, 1));
}

TEST(Clavier, TableauDeLectureMenuSelonLaLigne) {
    QWidget fenetre;
    auto* t = table(&fenetre, 6, {QStringLiteral("A"), QStringLiteral("B")});
    QList<int> suivies;
    widgets::tableau_de_lecture(
        t, [&suivies](int r) { suivies << r; }, [](int r) { return r % 2 == 1; },
        [](widgets::MenuContextuel* menu, int r) { menu->geste(QStringLiteral("Relancer %1").arg(r)); });
    montrer(fenetre, t);
    EXPECT_EQ(widgets::dernier_menu(t), nullptr);

    clic_droit(t, centre(t, 1, 1));
    widgets::MenuContextuel* menu = widgets::dernier_menu(t);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->libelles(),
              (QStringList{QStringLiteral("Ouvrir"), QStringLiteral("Relancer 1"), QStringLiteral("Copier « 1.1 »"),
                           QStringLiteral("Copier la ligne"), QStringLiteral("Copier avec les titres de colonnes")}));
    EXPECT_EQ(menu->entree(QStringLiteral("Ouvrir"))->text(), QStringLiteral("Ouvrir\tEntrée"));
    EXPECT_EQ(widgets::lignes_choisies(t), (QList<int>{1}));

    clic_droit(t, centre(t, 2, 0));
    EXPECT_EQ(widgets::dernier_menu(t)->libelles().first(), QStringLiteral("Relancer 2"));

    // Outside the rows: nothing is shown, an empty menu is kept.
    clic_droit(t, QPoint(centre(t, 0, 0).x(), t->visualRect(t->model()->index(5, 0)).bottom() + 15));
    ASSERT_NE(widgets::dernier_menu(t), nullptr);
    EXPECT_TRUE(widgets::dernier_menu(t)->actions().isEmpty());
    EXPECT_EQ(widgets::lignes_choisies(t), (QList<int>{2}));

    // Enter follows the first chosen row, whatever the current cell; "Ouvrir" follows the touched row.
    choisir(t, {5, 3});
    aller_sans_choisir(t, 5, 0);
    EXPECT_TRUE(taper(t, Qt::Key_Return));
    EXPECT_EQ(suivies, (QList<int>{3}));
    clic_droit(t, centre(t, 5, 0));
    EXPECT_EQ(widgets::lignes_choisies(t), (QList<int>{3, 5}));
    ASSERT_TRUE(prendre(widgets::dernier_menu(t), QStringLiteral("Ouvrir")));
    EXPECT_EQ(suivies, (QList<int>{3, 5}));
    // A first chosen row that leads nowhere: Enter does nothing.
    choisir(t, {2, 5});
    taper(t, Qt::Key_Return);
    EXPECT_EQ(suivies, (QList<int>{3, 5}));

    // Shift+F10 on a read-only table with no current cell and nothing under the viewport's centre
    // opens nothing.
    t->setRowCount(0);
    taper(t, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(widgets::dernier_menu(t)->actions().isEmpty());
}

TEST(Clavier, TableauDeLectureSansSuivre) {
    QWidget fenetre;
    auto* t = table(&fenetre, 3, {QStringLiteral("A")});
    widgets::tableau_de_lecture(t);
    montrer(fenetre, t);
    choisir(t, {1});
    ASSERT_EQ(t->currentIndex(), t->model()->index(1, 0));
    EXPECT_TRUE(taper(t, Qt::Key_Return));  // bound, and does nothing
    EXPECT_TRUE(taper(t, Qt::Key_F10, Qt::ShiftModifier));
    EXPECT_EQ(widgets::dernier_menu(t)->libelles(),
              (QStringList{QStringLiteral("Copier « 1.0 »"), QStringLiteral("Copier la ligne"),
                           QStringLiteral("Copier avec les titres de colonnes")}));
}
