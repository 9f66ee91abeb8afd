// The gestures of a person at the workstation's frame: a key of the window's shortcuts, a command
// taken from the palette, a dialog answered from the keyboard. For widget tests only (needs the
// application, Qt Test and the frame).
#pragma once

#include "soutien/clavier_souris.h"
#include "ui/cadre/espace.h"
#include "ui/cadre/recherche.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QWidget>

#include <initializer_list>

namespace soutien {

// `cle` pressed in `fenetre`, made the active window as on a desktop, where its keyboard focus is
// (on the window when the focus is elsewhere or hidden): the window's shortcuts hear it.
inline void presser(QWidget& fenetre, Qt::Key cle, Qt::KeyboardModifiers modificateurs = Qt::NoModifier) {
    QApplication::setActiveWindow(fenetre.window());
    QApplication::processEvents();
    QWidget* ici = QApplication::focusWidget();
    if (!ici || ici->window() != fenetre.window() || !ici->isVisible()) ici = fenetre.window();
    QTest::keyClick(ici, cle, modificateurs);
    QApplication::processEvents();
}

// The command `libelle` taken as a person takes it: the palette's key over the workspace, the
// command's name typed after « > », Return on the first command listed. False when the palette
// did not open or did not list that command first (the palette is then closed by Escape).
inline bool commander(espace::Espace& espace, const QString& libelle) {
    presser(espace, Qt::Key_K, Qt::ControlModifier);
    ui::recherche::PaletteRecherche* palette = espace.palette.data();
    if (!palette || !palette->isVisible()) return false;
    QApplication::setActiveWindow(palette);
    frapper(palette->champ, QStringLiteral("> ") + libelle);
    QApplication::processEvents();
    const QListWidgetItem* premiere = palette->liste->currentItem();
    if (!premiere || premiere->text() != libelle) {
        QTest::keyClick(palette->champ, Qt::Key_Escape);
        QApplication::processEvents();
        return false;
    }
    QTest::keyClick(palette->champ, Qt::Key_Return);
    // The workspace runs the command once the palette's event has returned.
    QApplication::processEvents();
    QApplication::processEvents();
    return true;
}

// A dialog the window thread would block on, answered from the keyboard: shown and active as on
// a desktop, then each of `cles` where its focus is then (Return presses the button that holds
// the focus, the safe one of a destructive question; Tab moves on; Escape cancels). Its result
// code, for a test's modale::Guichet.
inline int repondre_au_clavier(QDialog& dialogue, std::initializer_list<Qt::Key> cles) {
    dialogue.show();
    QApplication::setActiveWindow(&dialogue);
    QApplication::processEvents();
    for (const Qt::Key cle : cles) {
        if (!dialogue.isVisible()) break;
        QTest::keyClick(dialogue.focusWidget() ? dialogue.focusWidget() : &dialogue, cle);
        QApplication::processEvents();
    }
    return dialogue.result();
}

}  // namespace soutien
