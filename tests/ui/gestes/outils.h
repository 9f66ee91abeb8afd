// Helpers of the gesture tests: small tables shown offscreen, the key that reaches the table as
// a real key press would (through the application's shortcut map), and the clipboard.
#pragma once

#include "ui/kit/tableau.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableWidget>
#include <QTableWidgetItem>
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

inline void choisir(QTableWidget* t, std::initializer_list<int> rangs) {
    t->clearSelection();
    for (int r : rangs) {
        t->selectionModel()->select(t->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

inline QPoint centre(QTableWidget* t, int rang, int colonne) {
    return t->visualRect(t->model()->index(rang, colonne)).center();
}

inline QString presse_papiers() { return QGuiApplication::clipboard()->text(); }
inline void poser_presse_papiers(const QString& texte) { QGuiApplication::clipboard()->setText(texte); }

}  // namespace gestes_tests
