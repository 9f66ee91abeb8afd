// CTest label: gestes
// Helpers of the gesture tests: small tables shown offscreen, the key that reaches the table as
// a real key press would (through the application's shortcut map), and the clipboard.
#pragma once

#include "soutien/clavier_souris.h"
#include "ui/kit/tableau.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <initializer_list>

// Exported by Qt's GUI library: offers a key press to the shortcuts before the widget, which is
// what a key typed by the user goes through. True when a shortcut took it.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace gestes_tests {

// A key typed while `cible` has the focus; true when a shortcut answered it. The modifiers held
// are released afterwards.
inline bool taper(QWidget* cible, int touche, Qt::KeyboardModifiers modificateurs = Qt::NoModifier) {
    const bool pris = qt_sendShortcutOverrideEvent(cible, 0, touche, modificateurs, QString(), false, 1);
    qt_sendShortcutOverrideEvent(cible, 0, Qt::Key_F35, Qt::NoModifier, QString(), false, 1);
    return pris;
}

// A table of `rangs` rows and the given column titles, cell (r, c) reading "r.c", whole-row
// extended selection, laid out in `parent`.
inline QTableWidget* table(QWidget* parent, int rangs, const QStringList& titres) {
    auto* t = new QTableWidget(rangs, static_cast<int>(titres.size()), parent);
    QLayout* disposition = parent->layout() ? parent->layout() : new QVBoxLayout(parent);
    disposition->addWidget(t);
    t->setHorizontalHeaderLabels(titres);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (int r = 0; r < rangs; ++r) {
        for (int c = 0; c < titres.size(); ++c) tableau::poser_cellule(t, r, c, QStringLiteral("%1.%2").arg(r).arg(c));
    }
    return t;
}

// Shows a window offscreen, makes it the active one and gives `focus` the keyboard.
inline void montrer(QWidget& fenetre, QWidget* focus = nullptr) {
    fenetre.setAttribute(Qt::WA_DontShowOnScreen);
    fenetre.resize(640, 480);
    fenetre.show();
    QApplication::setActiveWindow(&fenetre);
    if (focus) focus->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
}

inline QPoint centre(QTableWidget* t, int rang, int colonne);

// Chooses the rows as a person does: a click on the first one, Ctrl and a click on each other
// (on its first visible cell); the current cell ends on the last one.
inline void choisir(QTableWidget* t, std::initializer_list<int> rangs) {
    int colonne = 0;
    while (colonne < t->columnCount() - 1 && t->isColumnHidden(colonne)) ++colonne;
    Qt::KeyboardModifiers touches = Qt::NoModifier;
    for (int r : rangs) {
        t->scrollTo(t->model()->index(r, colonne));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, touches, centre(t, r, colonne));
        touches = Qt::ControlModifier;
    }
    QApplication::processEvents();
}

// Moves the current cell to (rang, colonne) with Ctrl and the arrows, which choose nothing.
inline void aller_sans_choisir(QTableWidget* t, int rang, int colonne) {
    for (int i = 0; i < 100 && t->currentIndex().row() < rang; ++i)
        QTest::keyClick(t, Qt::Key_Down, Qt::ControlModifier);
    for (int i = 0; i < 100 && t->currentIndex().row() > rang; ++i) QTest::keyClick(t, Qt::Key_Up, Qt::ControlModifier);
    for (int i = 0; i < 100 && t->currentIndex().column() < colonne; ++i)
        QTest::keyClick(t, Qt::Key_Right, Qt::ControlModifier);
    for (int i = 0; i < 100 && t->currentIndex().column() > colonne; ++i)
        QTest::keyClick(t, Qt::Key_Left, Qt::ControlModifier);
    QApplication::processEvents();
}

inline QPoint centre(QTableWidget* t, int rang, int colonne) {
    return t->visualRect(t->model()->index(rang, colonne)).center();
}

inline QString presse_papiers() { return QGuiApplication::clipboard()->text(); }
// What another program copied: the clipboard filled from outside the window.
inline void poser_presse_papiers(const QString& texte) { QGuiApplication::clipboard()->setText(texte); }

// The entry of `menu` starting with `debut` taken as a person takes it: the menu shown, the arrows
// down to it, Return.
inline bool prendre(QMenu* menu, const QString& debut) {
    QAction* entree = nullptr;
    for (QAction* a : menu->actions())
        if (!entree && a->text().startsWith(debut)) entree = a;
    return entree && soutien::prendre_dans_le_menu(menu, entree, QPoint(80, 80));
}

}  // namespace gestes_tests
