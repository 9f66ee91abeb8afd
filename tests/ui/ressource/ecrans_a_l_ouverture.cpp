// CTest label: fenetre_fluide
// The workspace makes a screen at its first opening, not every screen of its menu with itself:
// built, it holds the first group's first screen alone; a screen opened from the rail or the
// palette is made then, and only once; the palette offers the gestures of lists not made yet (a
// new row) without making them.
#include "soutien/banc_des_parcours.h"
#include "soutien/espace_ouvert.h"
#include "ui/cadre/palette.h"
#include "ui/ressource/ressource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>

namespace {

// The palette shown over the workspace, once its key was pressed where the keyboard is.
ui::recherche::PaletteRecherche* palette_ouverte(espace::Espace& e) {
    const QKeySequence touche(raccourcis::touche(QStringLiteral("palette")), QKeySequence::PortableText);
    QWidget* ici = QApplication::focusWidget();
    QTest::keyClick(ici && e.isAncestorOf(ici) ? ici : &e, touche[0].key(), touche[0].keyboardModifiers());
    ui::recherche::PaletteRecherche* p = nullptr;
    soutien::attendre(
        [&] {
            for (ui::recherche::PaletteRecherche* montree : e.findChildren<ui::recherche::PaletteRecherche*>())
                if (montree->isVisible()) p = montree;
            return p != nullptr;
        },
        5000);
    return p;
}

}  // namespace

TEST(EcransALOuverture, LEspaceNeFaitUnEcranQuAsaPremiereOuverture) {
    parcours::Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_TRUE(parcours::attendre([&] { return e.ecran_courant() != nullptr; }));

    // Built: the first screen alone, the one shown, among the many the menu offers.
    EXPECT_EQ(e.ecrans_faits, 1);
    ASSERT_EQ(e.ecrans.size(), 1);
    EXPECT_EQ(e.ecran_courant(), e.ecrans.first());
    EXPECT_GT(e.codes_des_ecrans.size(), 20);
    const QString premier = e.ecrans.firstKey();
    for (const QString& code : {QStringLiteral("r:classes"), QStringLiteral("r:eleves")}) {
        ASSERT_TRUE(e.a_l_ecran(code)) << code.toStdString();
        ASSERT_FALSE(e.ecrans.contains(code)) << code.toStdString();
    }

    // The palette lists « Nouveau — Classes » for the list of classes, not made yet, and makes
    // no screen for it.
    ui::recherche::PaletteRecherche* p = palette_ouverte(e);
    ASSERT_TRUE(p);
    soutien::frapper(p->champ, QStringLiteral("Nouveau"));
    QApplication::processEvents();
    QStringList lignes;
    for (int i = 0; i < p->liste->count(); ++i) lignes << p->liste->item(i)->text();
    EXPECT_TRUE(lignes.contains(QStringLiteral("Nouveau — Classes"))) << lignes.join('\n').toStdString();
    QTest::keyClick(p->champ, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(e.ecrans_faits, 1);

    // Every screen made is one that was shown (the rail's groups clicked on the way open their
    // first screen, as for a person), and only once.
    const auto faits_a_l_ouverture = [&] {
        for (auto it = e.ecrans.cbegin(); it != e.ecrans.cend(); ++it)
            EXPECT_TRUE(e.recents.contains(it.key())) << it.key().toStdString() << " made but never shown";
        EXPECT_EQ(e.ecrans_faits, e.ecrans.size());
        EXPECT_EQ(e.pages->count(), e.ecrans.size());  // the stack holds the screens made, no other
    };

    // Opened from the rail and its panel: the list of classes is made now.
    auto* classes = soutien::ouvrir_du_menu<ressource::EcranRessource>(e, QStringLiteral("r:classes"));
    ASSERT_TRUE(classes);
    EXPECT_EQ(e.ecrans.value(QStringLiteral("r:classes")), classes);
    EXPECT_TRUE(classes->servi.has_value());
    faits_a_l_ouverture();
    ASSERT_LT(e.recents.size(), 12);

    // The pupils by the palette: made at that opening.
    ASSERT_TRUE(soutien::aller_par_la_palette(e, QStringLiteral("Élèves")));
    ASSERT_TRUE(parcours::attendre([&] { return e.code_courant() == QStringLiteral("r:eleves"); }));
    EXPECT_TRUE(e.ecrans.contains(QStringLiteral("r:eleves")));
    faits_a_l_ouverture();

    // Back to the classes, then forward, then to the first screen again: nothing made again.
    const int faits = e.ecrans_faits;
    soutien::touche(Qt::Key_Left, Qt::AltModifier, &e);  // back
    EXPECT_EQ(e.ecran_courant(), classes);
    soutien::touche(Qt::Key_Right, Qt::AltModifier, &e);  // forward
    EXPECT_EQ(e.code_courant(), QStringLiteral("r:eleves"));
    EXPECT_TRUE(soutien::ouvrir_par_le_rail(e, premier));
    EXPECT_TRUE(soutien::ouvrir_par_le_rail(e, QStringLiteral("r:classes")));
    EXPECT_EQ(e.ecrans_faits, faits);
    faits_a_l_ouverture();
}
