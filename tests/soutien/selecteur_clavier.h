// An item of a chooser taken as a person takes it, from the keyboard. For widget tests only (needs
// the application and the kit's chooser).
#pragma once

#include "ui/kit/selecteur.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace soutien {

// Opens the chooser's list from the keyboard, walks to item `i` and takes it. The list closed, its
// window gets the activation back, which the offscreen platform does not hand back by itself:
// `fenetre`, else the chooser's own window.
inline void prendre(selecteur::Selecteur* s, int i, QWidget* fenetre = nullptr) {
    ASSERT_GE(i, 0);
    QTest::keyClick(s, Qt::Key_Down);
    ASSERT_TRUE(s->fenetre()->isVisible());
    for (int k = 0; k < 10; ++k) QTest::keyClick(s->recherche(), Qt::Key_PageUp);
    for (int k = 0; k < i; ++k) QTest::keyClick(s->recherche(), Qt::Key_Down);
    QTest::keyClick(s->recherche(), Qt::Key_Return);
    QApplication::processEvents();
    QApplication::setActiveWindow(fenetre ? fenetre : s->window());
    ASSERT_EQ(s->currentIndex(), i);
}

}  // namespace soutien
