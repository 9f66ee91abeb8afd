// CTest label: parcours
// The lesson change page as a person fills it, on the demo school: a scenario chosen by a click
// on its button, then one click into a time field and the time typed: the field holds it.
#include "changement_banc.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace {

using changement_tests::Banc;
using changement_tests::Garde;
using emploi_souple::PageChangement;

}  // namespace

TEST(ParcoursFormulaireChangement, UneHeureTapeeApresUnSeulClicEstEcrite) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    Garde g{new PageChangement(b.contexte(), b.lecon())};
    g->setAttribute(Qt::WA_DontShowOnScreen);
    g->resize(1200, 800);
    g->show();
    QApplication::setActiveWindow(g.page);
    QApplication::processEvents();

    struct Cas {
        const char* scenario;
        QTimeEdit* PageChangement::*champ;
        const char* frappe;
        QTime attendue;
    };
    const Cas cas[] = {
        {"deplacer", &PageChangement::debut_deplacer, "1415", QTime(14, 15)},
        {"deplacer", &PageChangement::fin_deplacer, "1605", QTime(16, 5)},
        {"a_partir", &PageChangement::debut_a_partir, "0945", QTime(9, 45)},
        {"a_partir", &PageChangement::fin_a_partir, "1130", QTime(11, 30)},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.scenario) + " " + c.frappe);
        QPushButton* bouton = nullptr;
        for (const auto& [cle, b_] : g->scenarios)
            if (cle == QLatin1String(c.scenario)) bouton = b_;
        ASSERT_NE(bouton, nullptr);
        QTest::mouseClick(bouton, Qt::LeftButton);
        QTimeEdit* champ = g.page->*c.champ;
        ASSERT_NE(champ, nullptr);
        ASSERT_TRUE(champ->isVisible());
        ASSERT_NE(champ->time(), c.attendue);
        // The click goes to the widget under the field's middle, as the window system sends it.
        QWidget* dessous = champ->childAt(champ->rect().center());
        ASSERT_NE(dessous, nullptr);
        QTest::mouseClick(dessous, Qt::LeftButton, Qt::NoModifier, dessous->mapFrom(champ, champ->rect().center()));
        ASSERT_EQ(QApplication::focusWidget(), champ);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.frappe));
        EXPECT_EQ(champ->time(), c.attendue) << champ->text().toStdString();
    }
}
