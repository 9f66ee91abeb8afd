// CTest label: administration
// The two summary screens in the head's workspace at 1024 × 600, walked with the keyboard alone:
// Tab reaches every door in reading order, each scrolled into view with a focus that shows, and
// then the list of steps; Space on a door opens its screen; on a step, the arrows move and Enter
// opens nothing.
#include "ui/etablissement/administration.h"
#include "ui/etablissement/configuration.h"

#include "api/capacites.h"
#include "api/instance.h"
#include "soutien/lectures_demo.h"
#include "soutien/postes_des_commandes.h"
#include "soutien/soutien.h"
#include "soutien/theme_pose.h"
#include "stockage/cache.h"
#include "ui/cadre/espace.h"
#include "ui/kit/portes.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using ui::etablissement::EcranAdministration;
using ui::etablissement::EcranConfiguration;

// The head's workspace on the demo school's mirror, shown at 1024 × 600.
struct Poste {
    essai_commandes::Demo& demo = essai_commandes::direction();
    std::unique_ptr<espace::Espace> e = demo.espace();

    Poste() {
        e->setAttribute(Qt::WA_DontShowOnScreen);
        e->resize(1024, 600);
        e->show();
        QApplication::setActiveWindow(e.get());
        QApplication::processEvents();
    }
};

QWidget* clavier() { return QApplication::focusWidget(); }

void touche(int t, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* cible = clavier();
    QTest::keyClick(cible ? cible : QApplication::activeWindow(), static_cast<Qt::Key>(t), m);
    QApplication::processEvents();
}

// Presses Tab until `but` has the keyboard (at most 300 times); the screen's widgets met on the
// way, in order, none twice.
QList<QWidget*> tabuler_jusqu_a(QWidget* ecran, QWidget* but) {
    QList<QWidget*> vus;
    for (int i = 0; i < 300 && clavier() != but; ++i) {
        touche(Qt::Key_Tab);
        QWidget* f = clavier();
        if (f && ecran->isAncestorOf(f) && !vus.contains(f)) vus.append(f);
    }
    return vus;
}

QImage image(QWidget* w) { return w->grab().toImage(); }

// Every door's button, in reading order, reached by Tab, in view and marked while it has the
// keyboard; the last one left with Tab.
void les_portes_au_clavier(QWidget* ecran, const QList<widgets::Carte*>& cartes, const QWidget* flottant) {
    ASSERT_FALSE(cartes.isEmpty());
    QList<QWidget*> boutons;
    for (const auto* c : cartes) boutons.append(portes::bouton(c));
    const QImage repos = image(boutons.first());
    const QList<QWidget*> vus = tabuler_jusqu_a(ecran, boutons.first());
    ASSERT_EQ(clavier(), boutons.first());
    // The screen is entered by its first door: no other door came before it.
    for (QWidget* b : std::as_const(boutons)) EXPECT_TRUE(b == boutons.first() || !vus.contains(b));
    for (qsizetype i = 0; i < boutons.size(); ++i) {
        SCOPED_TRACE(portes::titre(cartes[i]).toStdString());
        ASSERT_EQ(clavier(), boutons[i]);
        // Not under the workspace's floating search button either.
        const QRect ici(boutons[i]->mapTo(boutons[i]->window(), QPoint(0, 0)), boutons[i]->size());
        EXPECT_FALSE(ici.intersects(
            flottant->geometry().translated(flottant->parentWidget()->mapTo(boutons[i]->window(), QPoint(0, 0)))));
        EXPECT_FALSE(boutons[i]->visibleRegion().isEmpty()) << boutons[i]->mapTo(ecran, QPoint(0, 0)).y();
        if (i == 0) {
            EXPECT_NE(image(boutons[i]), repos);
        }
        if (i + 1 < boutons.size()) touche(Qt::Key_Tab);
    }
}

TEST(Clavier, les_portes_de_l_administration_et_de_la_configuration) {
    const soutien::ThemePose theme(QStringLiteral("sombre"));
    Poste p;
    p.e->aller_a(QStringLiteral("administration"));
    auto* adm = dynamic_cast<EcranAdministration*>(p.e->ecran_de(QStringLiteral("administration")));
    ASSERT_NE(adm, nullptr);
    ASSERT_EQ(p.e->ecran_courant(), adm);
    ASSERT_TRUE(adm->servi.has_value()) << adm->bandeau->texte().toStdString();
    // The doors of the screens this workspace has (the demo's menu has no year transition).
    qsizetype ouvrables = 0;
    for (const auto& porte : EcranAdministration::ENTREES()) ouvrables += p.e->a_l_ecran(porte.code);
    ASSERT_EQ(adm->cartes.size(), ouvrables);
    ASSERT_GE(ouvrables, 9);
    QApplication::processEvents();
    // The three columns fit the width, equal, whatever the figures say (over the whole scope a
    // year's label carries its school).
    EXPECT_FALSE(adm->defilement->horizontalScrollBar()->isVisible());
    for (const auto* c : std::as_const(adm->cartes)) {
        SCOPED_TRACE(portes::titre(c).toStdString());
        EXPECT_NEAR(c->width(), adm->cartes.first()->width(), 1);
        EXPECT_LE(c->mapTo(adm->contenu, QPoint(c->width(), 0)).x(), adm->defilement->viewport()->width());
    }
    les_portes_au_clavier(adm, adm->cartes, p.e->bouton_flottant);
    // Back to "Mon profil" from the last door, and Space opens it.
    widgets::Carte* profil = portes::carte(adm->grille, QStringLiteral("Mon profil"));
    ASSERT_NE(profil, nullptr);
    ASSERT_EQ(clavier(), portes::bouton(adm->cartes.last()));
    while (clavier() != portes::bouton(profil) && adm->isAncestorOf(clavier())) touche(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(clavier(), portes::bouton(profil));
    touche(Qt::Key_Space);
    EXPECT_EQ(p.e->ecran_courant(), p.e->ecran_de(QStringLiteral("profil")));

    // The set-up screen at 1024 x 600: the steps' first rows on the first screen, the doors below
    // them; Tab reaches the steps before any door, then the doors right after the steps.
    p.e->aller_a(QStringLiteral("configuration"));
    auto* conf = dynamic_cast<EcranConfiguration*>(p.e->ecran_de(QStringLiteral("configuration")));
    ASSERT_NE(conf, nullptr);
    ASSERT_TRUE(conf->servi.has_value()) << conf->bandeau->texte().toStdString();
    ASSERT_GT(conf->tableau->rowCount(), 2);
    // The doors drawn again by the load take their height over a few turns of the loop, and the
    // screen places them then.
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    const QList<QWidget*> avant_les_etapes = tabuler_jusqu_a(conf, conf->tableau);
    ASSERT_EQ(clavier(), conf->tableau);
    for (const auto* c : std::as_const(conf->cartes)) EXPECT_FALSE(avant_les_etapes.contains(portes::bouton(c)));
    EXPECT_FALSE(conf->tableau->visibleRegion().isEmpty());
    // Every step has its own line in the table, none hidden behind the table's own scroll; each
    // row the arrows reach is scrolled into the body's view.
    EXPECT_GE(conf->tableau->viewport()->height(), conf->tableau->verticalHeader()->length());
    for (int r = 0; r < conf->tableau->rowCount(); ++r) {
        touche(r == 0 ? Qt::Key_Home : Qt::Key_Down, r == 0 ? Qt::ControlModifier : Qt::NoModifier);
        SCOPED_TRACE(r);
        ASSERT_EQ(conf->tableau->currentIndex().row(), r);
        const QRect ligne = conf->tableau->visualRect(conf->tableau->model()->index(r, 0));
        const QRect vue = conf->tableau->viewport()->visibleRegion().boundingRect();
        EXPECT_TRUE(vue.contains(ligne.center())) << ligne.y() << " " << vue.y() << " " << vue.height();
    }
    touche(Qt::Key_Home, Qt::ControlModifier);
    touche(Qt::Key_Down);
    touche(Qt::Key_Down);
    const int rang = conf->tableau->currentIndex().row();
    EXPECT_EQ(rang, 2);
    touche(Qt::Key_Return);
    EXPECT_EQ(p.e->ecran_courant(), conf);
    EXPECT_EQ(conf->tableau->currentIndex().row(), rang);
    les_portes_au_clavier(conf, conf->cartes, p.e->bouton_flottant);

    // Back to "Coefficients" from the last door, and Space opens the coefficients' screen.
    widgets::Carte* coef = portes::carte(conf->grille, QStringLiteral("Coefficients"));
    ASSERT_NE(coef, nullptr);
    while (clavier() != portes::bouton(coef) && conf->isAncestorOf(clavier())) touche(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(clavier(), portes::bouton(coef));
    EXPECT_FALSE(portes::bouton(coef)->visibleRegion().isEmpty());
    touche(Qt::Key_Space);
    EXPECT_EQ(p.e->ecran_courant(), p.e->ecran_de(QStringLiteral("r:matieres-niveau")));
}

}  // namespace
