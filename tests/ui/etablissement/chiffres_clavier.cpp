// CTest label: chiffres
// Both blocks in a small window: each table is reached with Tab and shows its focus, and the
// amounts, rates and days read in French.
#include <gtest/gtest.h>

#include "socle/monnaie.h"
#include "soutien/clavier_souris.h"
#include "soutien/theme_pose.h"
#include "ui/etablissement/blocs.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

using ui::etablissement::BlocEcheancier;
using ui::etablissement::BlocTerrain;

// Presses Tab on the focused widget until `cible` has the focus; false after `essais` presses.
bool atteindre(QWidget* fenetre, QWidget* cible, int essais = 40) {
    // The focus is tested before each press, so a target that already has it costs no key, and the
    // return line tests once more so that the last press counts too.
    for (int i = 0; i < essais && QApplication::focusWidget() != cible; ++i) {
        // With no widget focused yet, the first Tab goes to the window itself, which starts the
        // focus chain.
        QWidget* ici = QApplication::focusWidget() ? QApplication::focusWidget() : fenetre;
        QTest::keyClick(ici, Qt::Key_Tab);
    }
    return QApplication::focusWidget() == cible;
}

// Both blocks are filled by hand and stacked in one scroll area, so a single Tab chain has to run
// through them. The scroll area owns its content and, through the layout, both blocks.
TEST(BlocsAuClavier, ChaqueTableauSAtteintAvecTabEtSeLitEnFrancais) {
    soutien::ThemePose pose(QStringLiteral("clair"));
    monnaie::definir();
    QScrollArea fenetre;
    auto* contenu = new QWidget;
    auto* pile = new QVBoxLayout(contenu);
    auto* terrain_ = new BlocTerrain;
    auto* echeancier = new BlocEcheancier;
    pile->addWidget(terrain_);
    pile->addWidget(echeancier);
    fenetre.setWidget(contenu);
    fenetre.setWidgetResizable(true);
    fenetre.resize(1024, 600);

    terrain::Terrain t;
    t.enceinte = geo::Enceinte{5.36, -4.008, 150, QStringLiteral("École")};
    t.jour = QStringLiteral("jeudi");
    t.heure = QStringLiteral("09:15");
    // A fixed day, with aujourdhui false, keeps the expected subtitle independent of the date of
    // the run; 12 March 2026 is a Thursday, in step with jour.
    t.date = QDate(2026, 3, 12);
    t.aujourdhui = false;
    t.creneaux.push_back(terrain::Creneau{QStringLiteral("c1"), QStringLiteral("Mme Aka"), QStringLiteral("CM2"),
                                          QString(), QString(), QStringLiteral("08:00"), QStringLiteral("09:00"),
                                          QStringLiteral("passe"), std::nullopt, QStringLiteral("non_pointe")});
    t.bilan = {{"en_classe", 0}, {"total", 1}};
    terrain_->montrer(t);
    // The figures agree with each other: 10875 / 12500 = 0.87, hence the 87.
    echeancier->montrer({series::Echeance{"Inscription", 12500, 10875, 87, true}});
    fenetre.show();
    // hasFocus() is true only in an active window, so the window is shown and activated before any
    // Tab.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    fenetre.activateWindow();

    // The sheet draws the focus of a table view.
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("QTableView:focus")));
    EXPECT_TRUE(atteindre(&fenetre, terrain_->tableau));
    EXPECT_TRUE(terrain_->tableau->hasFocus());
    // The walk resumes from the first table, so it also proves that Tab can leave it instead of
    // circling among its cells.
    EXPECT_TRUE(atteindre(&fenetre, echeancier->tableau));
    EXPECT_TRUE(echeancier->tableau->hasFocus());

    EXPECT_TRUE(terrain_->sous_titre->text().contains(QStringLiteral("jeudi 12 mars")));
    EXPECT_EQ(soutien::texte_de_cellule(echeancier->tableau, 0, 1), QStringLiteral("12 500 F"));
    EXPECT_EQ(soutien::texte_de_cellule(echeancier->tableau, 0, 2), QStringLiteral("10 875 F"));
    EXPECT_EQ(soutien::texte_de_cellule(echeancier->tableau, 0, 3), QStringLiteral("87 %"));
    EXPECT_FALSE(terrain_->sous_titre->text().contains(QStringLiteral("2026-03-12")));
}

}  // namespace
