// CTest label: editeur_modele
// The gestures of the page canvas, with the mouse and the keyboard: drag, stretch by the corner,
// a block dropped off the page, the nudges, deletion from the keyboard, the Control-wheel zoom.
#include "editeur.h"
#include "soutien/acces/editeur.h"

#include <QDoubleSpinBox>
#include <QWheelEvent>

using namespace essai_editeur;

namespace {

// An A4 portrait certificate of three frames and a horizontal line.
Json ligne_a4() {
    return Json{
        {"nom", "Essai"},
        {"type_document", "certificat_scolarite"},
        {"mise_en_page",
         gabarit("a4_portrait", Json::array({cadre(50, 50, 40, 30), cadre(120, 200, 25, 25), cadre(0.2, 100, 20, 10),
                                             mise_en_page::nouveau_bloc(QStringLiteral("ligne"), 20, 260, 100, 0),
                                             cadre(43.3, 150, 20, 10)}))}};
}

}  // namespace

TEST(Gestes, glisser_puis_etirer_par_le_coin) {
    Banc b(ligne_a4());
    // A press on the corner of a block not chosen chooses it and drags it.
    const QPoint coin = b.point(50 + 40 - 0.7, 50 + 30 - 0.7);
    b.presser(coin);
    EXPECT_EQ(essai::acces(b.e.get())._choisi(), std::optional<int>(0));
    const QPoint loin = b.point(50 + 40 - 0.7 + 20, 50 + 30 - 0.7 + 10);
    b.glisser(loin);
    b.lacher(loin);
    EXPECT_NEAR(b.val(0, "x"), 70, 0.6);
    EXPECT_NEAR(b.val(0, "y"), 60, 0.6);
    EXPECT_EQ(b.val(0, "l"), 40);
    EXPECT_EQ(b.val(0, "h"), 30);
    EXPECT_TRUE(sur_la_grille(b.val(0, "x")) && sur_la_grille(b.val(0, "y")));
    const double x = b.val(0, "x"), y = b.val(0, "y");

    // A second press on the corner of the chosen block stretches it; the top-left corner stays.
    const QPoint coin2 = b.point(x + 40 - 0.7, y + 30 - 0.7);
    b.presser(coin2);
    const QPoint plus = b.point(x + 40 + 12.3, y + 30 + 4.1);
    b.glisser(plus);
    b.lacher(plus);
    EXPECT_EQ(b.val(0, "x"), x);
    EXPECT_EQ(b.val(0, "y"), y);
    EXPECT_NEAR(b.val(0, "l"), 52.3, 0.6);
    EXPECT_NEAR(b.val(0, "h"), 34.1, 0.6);
    EXPECT_TRUE(sur_la_grille(b.val(0, "l")) && sur_la_grille(b.val(0, "h")));
    EXPECT_EQ(essai::acces(b.e.get())._items()[0]->rect().width(), b.val(0, "l") * 3);

    // Stretched to the left of its left edge and above its top: never under 3 units (1 mm).
    const double l = b.val(0, "l"), h = b.val(0, "h");
    b.presser(b.point(x + l - 0.7, y + h - 0.7));
    const QPoint hors = b.point(x - 15, y - 15);
    b.glisser(hors);
    EXPECT_EQ(essai::acces(b.e.get())._items()[0]->rect(), QRectF(0, 0, 3, 3));
    EXPECT_EQ(essai::acces(b.e.get())._items()[0]->pos(), QPointF(x * 3, y * 3));
    b.lacher(hors);
    EXPECT_EQ(b.val(0, "l"), 1.0);
    EXPECT_EQ(b.val(0, "h"), 1.0);
    EXPECT_EQ(b.val(0, "x"), x);
}

TEST(Gestes, hors_de_la_page_et_ligne) {
    Banc b(ligne_a4());
    // Dropped partly off the bottom-right of the page: back inside, on the grid.
    const QPoint de = b.point(130, 210);
    b.presser(de);
    const QPoint vers = b.point(130 + 90, 210 + 90);
    b.glisser(vers);
    b.lacher(vers);
    EXPECT_EQ(b.val(1, "x"), 210 - 25);
    EXPECT_EQ(b.val(1, "y"), 297 - 25);
    EXPECT_EQ(essai::acces(b.e.get())._items()[1]->pos(), QPointF(185 * 3, 272 * 3));

    // A line stored 0 mm high shows 1 mm high; stretching it changes its length only.
    EXPECT_EQ(essai::acces(b.e.get())._items()[3]->rect().height(), 3.0);
    b.cliquer_mm(60, 260.5);
    ASSERT_EQ(essai::acces(b.e.get())._choisi(), std::optional<int>(3));
    b.presser(b.point(119.6, 260.6));
    const QPoint plus = b.point(140, 270);
    b.glisser(plus);
    b.lacher(plus);
    EXPECT_NEAR(b.val(3, "l"), 120, 0.6);
    EXPECT_EQ(b.val(3, "h"), 0.0);

    // A click without movement snaps a block stored off the grid.
    b.cliquer_mm(50, 155);
    EXPECT_EQ(b.val(4, "x"), 43.5);
    EXPECT_EQ(b.val(4, "y"), 150);
}

TEST(Gestes, fleches_et_suppression) {
    Banc b(ligne_a4());
    b.cliquer_mm(5, 105);
    ASSERT_EQ(essai::acces(b.e.get())._choisi(), std::optional<int>(2));
    // The click snapped 0.2 to 0 already; one more step to the left stays at 0.
    struct Cas {
        Qt::Key touche;
        Qt::KeyboardModifiers modificateurs;
        double x, y;
    };
    const Cas cas[] = {{Qt::Key_Left, {}, 0, 100},
                       {Qt::Key_Right, Qt::ShiftModifier, 5, 100},
                       {Qt::Key_Right, Qt::ControlModifier, 5.5, 100},
                       {Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier, 5.5, 105},
                       {Qt::Key_Up, {}, 5.5, 104.5}};
    for (const Cas& c : cas) {
        QTest::keyClick(b.e->vue, c.touche, c.modificateurs);
        EXPECT_EQ(b.val(2, "x"), c.x) << c.touche;
        EXPECT_EQ(b.val(2, "y"), c.y) << c.touche;
    }
    // The pane follows: its position box shows the new value, in French.
    auto* gauche = b.e->reglages->findChild<QDoubleSpinBox*>(QStringLiteral("reglage_x"));
    ASSERT_NE(gauche, nullptr);
    EXPECT_EQ(gauche->text(), QStringLiteral("5,5"));

    // Shift+Right on a 25 mm block at 182 stops at the page's right edge.
    b.cliquer_mm(130, 210);
    ASSERT_EQ(essai::acces(b.e.get())._choisi(), std::optional<int>(1));
    for (int k = 0; k < 13; ++k) QTest::keyClick(b.e->vue, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(b.val(1, "x"), 185);

    // Backspace removes the chosen block as Delete does; the next one is chosen.
    QTest::keyClick(b.e->vue, Qt::Key_Backspace);
    EXPECT_EQ(b.nombre_de_blocs(), 4);
    EXPECT_EQ(essai::acces(b.e.get())._choisi(), std::optional<int>(1));
    QTest::keyClick(b.e->vue, Qt::Key_Delete);
    EXPECT_EQ(b.nombre_de_blocs(), 3);
    EXPECT_EQ(essai::acces(b.e.get())._choisi(), std::optional<int>(1));
    EXPECT_EQ(valeurs::texte_de(b.bloc(1), "type"), QStringLiteral("ligne"));
}

TEST(Gestes, un_seul_bloc_choisi) {
    Banc b(ligne_a4());
    b.cliquer_mm(60, 60);
    ASSERT_EQ(essai::acces(b.e.get())._choisi(), std::optional<int>(0));
    // Control and a click on another block choose that one alone; on the chosen one, keep it.
    QTest::mouseClick(b.ecran(), Qt::LeftButton, Qt::ControlModifier, b.point(130, 210));
    EXPECT_EQ(essai::acces(b.e.get())._choisi(), std::optional<int>(1));
    EXPECT_EQ(b.e->scene->selectedItems().size(), 1);
    EXPECT_EQ(b.e->liste->currentRow(), 1);
    QTest::mouseClick(b.ecran(), Qt::LeftButton, Qt::ControlModifier, b.point(130, 210));
    EXPECT_EQ(essai::acces(b.e.get())._choisi(), std::optional<int>(1));
    EXPECT_TRUE(essai::acces(b.e.get())._items()[1]->isSelected());
}

TEST(Gestes, curseurs_au_survol) {
    Banc b(ligne_a4());
    const auto curseur = [&](double x, double y) {
        QTest::mouseMove(b.ecran(), b.point(x, y));
        return essai::acces(b.e.get())._items()[0]->cursor().shape();
    };
    // Not chosen: the move cursor, even on the corner; chosen: the corner stretches.
    EXPECT_EQ(curseur(89.5, 79.5), Qt::SizeAllCursor);
    b.cliquer_mm(60, 60);
    EXPECT_EQ(curseur(70, 65), Qt::SizeAllCursor);
    EXPECT_EQ(curseur(89.5, 79.5), Qt::SizeFDiagCursor);
}

TEST(Gestes, zoom_par_la_molette) {
    Banc b(ligne_a4());
    const double avant = b.e->vue->transform().m11();
    const QPointF ou(b.ecran()->rect().center());
    const auto molette = [&](QPoint delta, Qt::KeyboardModifiers m) {
        QWheelEvent roue(ou, b.ecran()->mapToGlobal(ou), QPoint(), delta, Qt::NoButton, m, Qt::NoScrollPhase, false);
        QApplication::sendEvent(b.ecran(), &roue);
    };
    // A purely horizontal movement with Control zooms out.
    molette(QPoint(120, 0), Qt::ControlModifier);
    EXPECT_NEAR(b.e->vue->transform().m11(), avant / 1.15, 1e-9);
    molette(QPoint(0, 120), Qt::ControlModifier);
    molette(QPoint(0, 15), Qt::ControlModifier);
    EXPECT_NEAR(b.e->vue->transform().m11(), avant * 1.15, 1e-9);
    EXPECT_NEAR(b.e->vue->transform().m22(), avant * 1.15, 1e-9);
    // Without Control the wheel scrolls and the zoom stays.
    molette(QPoint(0, -120), {});
    EXPECT_NEAR(b.e->vue->transform().m11(), avant * 1.15, 1e-9);
}
