// CTest label: equipe_pedagogique
// The teaching-team screen at 1024 × 600 from the keyboard alone: Tab reaches the class chooser,
// the head teacher, the button, the grid and every row's teacher chooser in that order, each visible in the
// scrolling body and drawn with the theme's focus ring; a change made with the keys is saved with
// the keys. And, when asked, the picture of the screen on the demo school.
#include "equipe_pedagogique_poste.h"

#include "soutien/theme_pose.h"

#include <QScrollArea>
#include <QScrollBar>

namespace {

using namespace essai_equipe;

// Presses Tab on the focused widget until `cible` has the focus; false after `essais` presses.
bool atteindre(QWidget* fenetre, QWidget* cible, int essais = 60) {
    for (int i = 0; i < essais && QApplication::focusWidget() != cible; ++i) {
        QWidget* ici = QApplication::focusWidget() ? QApplication::focusWidget() : fenetre;
        QTest::keyClick(ici, Qt::Key_Tab);
    }
    return QApplication::focusWidget() == cible;
}

// Whether the widget shows inside the scrolling body's viewport.
bool visible_dans(QScrollArea* zone, QWidget* w) {
    const QRect ici(w->mapTo(zone->viewport(), QPoint(0, 0)), w->size());
    return w->isVisible() && zone->viewport()->rect().intersects(ici);
}

TEST(EquipeClavier, tout_s_atteint_et_s_utilise_au_clavier_en_1024_par_600) {
    soutien::ThemePose pose(QStringLiteral("clair"));
    soutien::InstanceDemo instance;
    Poste p(instance, true, 1);
    EcranEquipe& e = *p.ecran;
    e.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(e.window()));
    const Json classe = p.classe_nommee(QStringLiteral("6e année A"));
    p.voir_la_classe(t(classe, "id"));
    ASSERT_GT(e.tableau->rowCount(), 6);

    // The theme draws the focus of choosers and buttons.
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("QComboBox:focus")));
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("QPushButton:focus")));
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("QTableView:focus")));

    // Tab order: class, head teacher, button, the grid, then each row's teacher from the top.
    e.choix_classe_->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), e.choix_classe_);
    std::vector<QWidget*> ordre = {e.choix_classe_, e.choix_principal, e.bouton_enregistrer, e.tableau};
    for (int r = 0; r < e.tableau->rowCount(); ++r) ordre.push_back(p.ligne(r));
    for (std::size_t i = 1; i < ordre.size(); ++i) {
        SCOPED_TRACE(i);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), ordre[i])
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "rien") << " "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
        EXPECT_TRUE(ordre[i]->hasFocus());
        // Shown where it is: in the scrolling body, and a row's chooser within the grid's view.
        EXPECT_TRUE(visible_dans(e.defilement, ordre[i]));
        if (i > 3) {
            const QRect place(ordre[i]->mapTo(e.tableau->viewport(), QPoint(0, 0)), ordre[i]->size());
            EXPECT_TRUE(e.tableau->viewport()->rect().contains(place)) << i;
        }
    }
    // The last row's chooser, scrolled into view and changed with the keys.
    Selecteur* derniere = p.ligne(e.tableau->rowCount() - 1);
    const int avant = derniere->currentIndex();
    const int voulu = avant == 1 ? 2 : 1;
    QTest::keyClick(derniere, Qt::Key_Down);
    ASSERT_TRUE(derniere->fenetre()->isVisible());
    for (int k = 0; k < 10; ++k) QTest::keyClick(derniere->recherche(), Qt::Key_PageUp);
    for (int k = 0; k < voulu; ++k) QTest::keyClick(derniere->recherche(), Qt::Key_Down);
    QTest::keyClick(derniere->recherche(), Qt::Key_Return);
    QApplication::processEvents();
    QApplication::setActiveWindow(&e);
    EXPECT_EQ(derniere->currentIndex(), voulu);
    EXPECT_EQ(QApplication::focusWidget(), derniere);
    // Back to the button with Shift+Tab, pressed with Space.
    EXPECT_TRUE(atteindre(&e, e.bouton_enregistrer));
    QTest::keyClick(e.bouton_enregistrer, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(p.bandeau(), "1 changement enregistré.");
    EXPECT_EQ(e.bandeau->ton, "info");
}

TEST(EquipeClavier, image_de_l_ecran_sur_l_ecole_de_demonstration) {
    const QString capture = qEnvironmentVariable("MIREVO_CAPTURE_EQUIPE");
    if (capture.isEmpty()) {
        GTEST_SKIP() << "MIREVO_CAPTURE_EQUIPE names the picture to write";
    }
    soutien::ThemePose pose(QStringLiteral("clair"));
    soutien::InstanceDemo instance;
    Poste p(instance, true, 2);
    // The window sized so that the screen has 1280 x 760 of it.
    espace::Espace& fenetre = *p.bureau.espace;
    fenetre.resize(QSize(1280, 760) + (fenetre.size() - p.ecran->size()));
    p.voir_la_classe(t(p.classe_nommee(QStringLiteral("6e année A")), "id"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    QApplication::processEvents();
    EXPECT_TRUE(p.ecran->grab().save(capture, "PNG"));
}

}  // namespace
