// Escape in an open list closes the list only: in the head's workspace, « Fiches de paie »,
// « Aperçu du mois… » clicked, the « Mois » list opened by a click and Escape pressed there: the
// list closes, the payroll preview stays open with its month, and the keyboard stays in it.
#include "ui/parcours/banc.h"

#include "ui/paie/paie.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace parcours;

TEST(BureauEchapListe, EchapDansLaListeDesMoisNeFermeQueLaListe) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_TRUE(ouvrir_le_code(e, QStringLiteral("r:fiches-paie")));
    QPushButton* apercu = bouton(e, QStringLiteral("Aperçu du mois…"));
    ASSERT_NE(apercu, nullptr);
    cliquer(apercu);
    ui::paie::PageApercuPaie* page = nullptr;
    ASSERT_TRUE(attendre([&] {
        const auto pages = e.findChildren<ui::paie::PageApercuPaie*>();
        page = pages.isEmpty() ? nullptr : pages.front();
        return page && page->isVisible();
    }));
    const int mois = page->choix_mois->currentIndex();
    const QWidget* ecran = e.ecran_courant();
    cliquer(page->choix_mois);
    ASSERT_TRUE(attendre([&] { return page->choix_mois->view()->isVisible(); }, 5000));
    QTest::keyClick(page->choix_mois->view(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(attendre([&] { return !page->choix_mois->view()->isVisible(); }, 5000)) << "the list closes";
    EXPECT_TRUE(page->isVisible()) << "the preview stays open";
    EXPECT_EQ(page->choix_mois->currentIndex(), mois);
    EXPECT_EQ(e.ecran_courant(), ecran);
    // The next key goes to the preview, not to the header's school chooser.
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && (focus == page || page->isAncestorOf(focus)))
        << (focus ? focus->metaObject()->className() : "none");
    page->reject();
}
