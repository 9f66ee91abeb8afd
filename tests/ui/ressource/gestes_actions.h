// CTest label: actions
// The decisions' gestures shared by this folder's tests: an action of the catalogue by its
// label, rows chosen by the mouse, an action's button clicked.
#pragma once

#include "catalogue/ressources.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "ui/ressource/ressource.h"

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

namespace essai_actions {

// An action of the catalogue by its resource and label.
inline const ressources::Action& action_de(const QString& nom, const QString& libelle) {
    const ressources::Action* a = ressources::trouver(nom)->action(libelle);
    EXPECT_NE(a, nullptr) << nom.toStdString() << " / " << libelle.toStdString();
    return *a;
}

// Chooses the shown rows of these identifiers as the mouse does: a click on the first, Ctrl and a
// click on each other one.
inline void choisir(ressource::EcranRessource& e, const QStringList& ids) {
    bool premier = true;
    for (const QString& id : ids) {
        const int rang = soutien::rang_de_la_ligne(e, id);
        ASSERT_GE(rang, 0) << id.toStdString();
        const QModelIndex index = soutien::premiere_cellule(e, rang);
        e.tableau->scrollTo(index);
        QTest::mouseClick(e.tableau->viewport(), Qt::LeftButton, premier ? Qt::NoModifier : Qt::ControlModifier,
                          e.tableau->visualRect(index).center());
        premier = false;
    }
    QApplication::processEvents();
}

// The button of the catalogue's action `libelle` on the screen, clicked; false when none shows.
inline bool decider(ressource::EcranRessource& e, const QString& libelle) {
    for (const auto& [action, bouton] : e.boutons_actions)
        if (action->libelle == libelle && bouton->isVisible() && bouton->isEnabled()) {
            soutien::cliquer(bouton);
            return true;
        }
    return false;
}

}  // namespace essai_actions
