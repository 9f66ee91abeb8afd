// The gestures of a person in front of a widget test, shared by the screens' tests: a window
// shown and active, a click at a widget's visible place, a field emptied and typed into, a key.
// For widget tests only (needs the application and Qt Test).
#pragma once

#include "ui/kit/tableau.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>

#include "ui/kit/tableau.h"
#include <QTest>
#include <QWidget>

namespace soutien {

// How a table cell reads to a person (its text, badge tone, alignment, hover text), through the
// view's model: the same reading for a table of items and a list over a model.
inline tableau::CelluleLue cellule_lue(const QAbstractItemView* t, int r, int c) {
    return tableau::lire_la_cellule(t, r, c);
}

// The text of a table cell, empty where there is none.
inline QString texte_de_cellule(const QAbstractItemView* t, int r, int c) { return cellule_lue(t, r, c).texte; }

// The rows a table shows.
inline int lignes_du_tableau(const QAbstractItemView* t) { return t && t->model() ? t->model()->rowCount() : 0; }

// A click in the middle of a table cell, scrolled into view first, then the events it led to.
inline void cliquer_cellule(QTableView* t, int r, int c) {
    t->scrollTo(t->model()->index(r, c));
    const QRect rect = t->visualRect(t->model()->index(r, c));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QApplication::processEvents();
}

// A key where the keyboard is, then two turns of events: an item delegate commits a Return
// through a queued call. False when no widget has the keyboard.
inline bool touche_au_clavier(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* cible = QApplication::focusWidget();
    if (!cible) return false;
    QTest::keyClick(cible, k, m);
    QApplication::processEvents();
    QApplication::processEvents();
    return true;
}

// Shows `fenetre` as the active window, as the window manager does when it opens.
inline void montrer(QWidget& fenetre) {
    fenetre.show();
    QApplication::setActiveWindow(&fenetre);
    QApplication::processEvents();
}

// A left click at `ici` of `w` (its middle by default), then the events it led to.
inline void cliquer(QWidget* w, QPoint ici = {}) {
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, ici.isNull() ? w->rect().center() : ici);
    QApplication::processEvents();
}

// `texte` typed key by key where `w` is: a plain key for an ASCII character, else the key a
// French keyboard sends with that character (QTest's own typing takes ASCII only).
inline void frapper(QWidget* w, const QString& texte) {
    for (const QChar c : texte) {
        if (c.unicode() < 128)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c),
                                c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
    }
}

// A click into the field, all of its text selected and typed over by `texte`. An empty `texte`
// empties the field.
inline void taper(QLineEdit* champ, const QString& texte) {
    cliquer(champ);
    QTest::keyClick(champ, Qt::Key_A, Qt::ControlModifier);
    if (texte.isEmpty())
        QTest::keyClick(champ, Qt::Key_Delete);
    else
        frapper(champ, texte);
}

// `texte` typed over the field, then Return.
inline void taper_et_entrer(QLineEdit* champ, const QString& texte) {
    taper(champ, texte);
    QTest::keyClick(champ, Qt::Key_Return);
    QApplication::processEvents();
}

// A key pressed where the keyboard is (on `w` when it has none).
inline void touche(Qt::Key cle, Qt::KeyboardModifiers modificateurs = Qt::NoModifier, QWidget* w = nullptr) {
    QWidget* cible = QApplication::focusWidget() ? QApplication::focusWidget() : w;
    if (!cible) cible = QApplication::activeWindow();
    QTest::keyClick(cible, cle, modificateurs);
    QApplication::processEvents();
}

// The entry `rang` of a drop-down taken as a person does: a click opens its list, the arrows move
// to the entry, Return takes it. False when the list did not open or the entry was not taken.
inline bool choisir_au_clavier(QComboBox* choix, int rang) {
    if (!choix || rang < 0 || rang >= choix->count()) return false;
    cliquer(choix);
    if (!choix->view() || !choix->view()->isVisible()) return false;
    QWidget* liste = choix->view();
    for (int i = choix->currentIndex(); i < rang; ++i) QTest::keyClick(liste, Qt::Key_Down);
    for (int i = choix->currentIndex(); i > rang; --i) QTest::keyClick(liste, Qt::Key_Up);
    QTest::keyClick(liste, Qt::Key_Return);
    QApplication::processEvents();
    if (QApplication::activeWindow() != choix->window()) QApplication::setActiveWindow(choix->window());
    return choix->currentIndex() == rang;
}

// A click on the cell `index` of a table or a list, at its visible place.
inline void cliquer_la_cellule(QAbstractItemView* vue, const QModelIndex& index) {
    vue->scrollTo(index);
    cliquer(vue->viewport(), vue->visualRect(index).center());
}

// Shows `menu` at `ou` (global) as a right click does, walks to `action` with the arrows and
// takes it by Return. False when the menu did not show or the entry cannot be reached.
inline bool prendre_dans_le_menu(QMenu* menu, QAction* action, QPoint ou) {
    menu->popup(ou);
    QApplication::processEvents();
    if (!menu->isVisible()) return false;
    for (qsizetype i = 0; i <= menu->actions().size() && menu->activeAction() != action; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    if (menu->activeAction() != action) return false;
    QTest::keyClick(menu, Qt::Key_Return);
    QApplication::processEvents();
    return true;
}

// `texte` typed into the cell (r, c) as a person does: a click on it, F2 opens its editor, the old
// text selected and typed over (emptied by an empty `texte`), Return. False when no editor opened.
inline bool saisir_la_cellule(QTableWidget* t, int r, int c, const QString& texte) {
    cliquer_la_cellule(t, t->model()->index(r, c));
    const auto editeur_ouvert = [t] {
        QWidget* f = QApplication::focusWidget();
        return f && f != t && t->isAncestorOf(f) ? f : nullptr;
    };
    // A click on the cell already current may open its editor after the double-click delay.
    QTest::keyClick(t, Qt::Key_F2);
    QWidget* editeur = editeur_ouvert();
    QElapsedTimer h;
    h.start();
    for (bool relance = false; !editeur && h.elapsed() < 1000;) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        editeur = editeur_ouvert();
        if (!editeur && !relance && h.elapsed() > 500) {
            QTest::keyClick(t, Qt::Key_F2);
            relance = true;
        }
    }
    if (!editeur) return false;
    QTest::keyClick(editeur, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editeur, Qt::Key_Delete);
    frapper(editeur, texte);
    QTest::keyClick(editeur, Qt::Key_Return);
    QApplication::processEvents();
    return true;
}

// The check box of the cell (r, c) ticked or unticked as wanted: a click on the cell, then Space
// when it is not so yet. False when it did not turn.
inline bool cocher_la_cellule(QTableWidget* t, int r, int c, bool oui) {
    cliquer_la_cellule(t, t->model()->index(r, c));
    if ((t->item(r, c)->checkState() == Qt::Checked) != oui) QTest::keyClick(t->viewport(), Qt::Key_Space);
    QApplication::processEvents();
    return (t->item(r, c)->checkState() == Qt::Checked) == oui;
}

}  // namespace soutien
