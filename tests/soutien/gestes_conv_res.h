// The gestures of the resource screen's and its form's tests: an entry of a drop-down or of a
// searchable chooser taken by the keyboard by what it stands for. For widget tests only (needs
// the application and Qt Test).
#pragma once

#include "soutien/clavier_souris.h"
#include "ui/kit/selecteur.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QTest>
#include <QWidget>

namespace soutien {

// The entry of rank `rang` of `liste` taken as a person takes it: a chooser opened by Down and
// walked by the arrows from its current row, a plain drop-down opened by a click, then Return.
// The window is shown first when it is not. False when the entry was not taken.
inline bool prendre_au_rang(QComboBox* liste, int rang) {
    if (!liste || rang < 0 || rang >= liste->count()) return false;
    if (!liste->window()->isVisible()) montrer(*liste->window());
    auto* s = qobject_cast<selecteur::Selecteur*>(liste);
    if (!s) return choisir_au_clavier(liste, rang);
    QTest::keyClick(s, Qt::Key_Down);
    if (!s->fenetre()->isVisible()) return false;
    const int depuis = s->liste()->currentIndex().isValid() ? s->liste()->currentIndex().row() : 0;
    for (int k = depuis; k < rang; ++k) QTest::keyClick(s->recherche(), Qt::Key_Down);
    for (int k = depuis; k > rang; --k) QTest::keyClick(s->recherche(), Qt::Key_Up);
    QTest::keyClick(s->recherche(), Qt::Key_Return);
    QApplication::processEvents();
    // The list closed, the window manager gives the keyboard back (the offscreen platform does not).
    QApplication::setActiveWindow(s->window());
    return s->currentIndex() == rang;
}

// The entry whose data is `donnee` taken so; false when the list offers none.
inline bool prendre_la_donnee(QComboBox* liste, const QString& donnee) {
    return liste && prendre_au_rang(liste, liste->findData(donnee));
}

}  // namespace soutien
