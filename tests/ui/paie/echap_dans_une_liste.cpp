// CTest label: bureau_usage_suite
// Escape in an open list of a page closes the list only: in the payroll preview, the « Mois » list
// opened from the keyboard and Escape pressed in it; the page stays, the list is shut, the keyboard
// is back on the list's field, and the next ↑ changes the month, not the workspace's school.
#include "ui/ressource/caisse_commun.h"

#include "soutien/attente.h"
#include "ui/kit/nombre.h"
#include "ui/paie/paie.h"
#include "ui/ressource/ressource.h"

#include <QAbstractItemView>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace caisse;

namespace {

ui::paie::PageApercuPaie* apercu_montre(QWidget& e) {
    for (auto* p : e.findChildren<ui::paie::PageApercuPaie*>())
        if (p->isVisible() && !p->est_finie()) return p;
    return nullptr;
}

}  // namespace

TEST(BureauEchapDansUneListe, FermeLaListeSeulement) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_TRUE(ouvrir_le_code(e, QStringLiteral("r:fiches-paie")));
    QPushButton* ouvrir = bouton(e, QStringLiteral("Aperçu du mois…"), 10000);
    ASSERT_NE(ouvrir, nullptr);
    cliquer(ouvrir);
    ui::paie::PageApercuPaie* page = nullptr;
    ASSERT_TRUE(soutien::attendre([&] { return (page = apercu_montre(e)) != nullptr; }, 10000));
    QPointer<ui::paie::PageApercuPaie> garde(page);
    const QString ecole = poste.demo.client->ecole;

    // The list opened as a person does from the keyboard: the field reached, Alt+↓.
    QComboBox* mois = page->choix_mois;
    cliquer(page->choix_annee);
    QTest::keyClick(page->choix_annee, Qt::Key_Backtab);
    ASSERT_EQ(clavier(), mois);
    const int avant = mois->currentIndex();
    QTest::keyClick(mois, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(soutien::attendre([&] { return mois->view()->isVisible(); }, 5000));

    QWidget* liste = QApplication::activePopupWidget();
    ASSERT_NE(liste, nullptr);
    QTest::keyClick(liste->focusWidget() ? liste->focusWidget() : liste, Qt::Key_Escape);
    ASSERT_TRUE(soutien::attendre([&] { return !mois->view()->isVisible(); }, 5000));
    QApplication::processEvents();

    ASSERT_FALSE(garde.isNull());
    EXPECT_FALSE(page->est_finie());
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(apercu_montre(e), page);
    EXPECT_EQ(mois->currentIndex(), avant);

    // The next ↑ is the list field's (the offscreen platform hands the keyboard back to no widget
    // once a popup is gone, a desktop gives it back to the field): the month before, the school
    // unchanged.
    QTest::keyClick(mois, Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_EQ(poste.demo.client->ecole, ecole);
    EXPECT_EQ(mois->currentIndex(), avant > 0 ? avant - 1 : avant);
    EXPECT_FALSE(garde.isNull() || page->est_finie());

    // Escape with no list open still gives the page up.
    if (!garde.isNull()) QTest::keyClick(mois, Qt::Key_Escape);
    EXPECT_TRUE(soutien::attendre([&] { return garde.isNull() || page->est_finie(); }, 5000));
}
