// CTest label: conseil
// The council page as a person fills it: shown as the active window, a word typed into a line's
// appreciation cell or decision list, a term taken from its list, « Enregistrer » clicked.
#pragma once

#include "soutien/clavier_souris.h"
#include "ui/enseignant/conseil.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace essai_conseil {

inline void montrer(conseil::PageConseil& page) {
    page.resize(1100, 640);
    soutien::montrer(page);
}

inline QComboBox* decision(conseil::PageConseil& page, int ligne) {
    return qobject_cast<QComboBox*>(page.tableau->cellWidget(ligne, conseil::DECISION));
}

// The decision of line `ligne` typed over (its list is editable).
inline void decider(conseil::PageConseil& page, int ligne, const QString& texte) {
    QComboBox* d = decision(page, ligne);
    ASSERT_NE(d, nullptr);
    page.tableau->scrollTo(page.tableau->model()->index(ligne, conseil::DECISION));
    soutien::taper(d->lineEdit(), texte);
}

// The appreciation of line `ligne` typed over in its cell.
inline void apprecier(conseil::PageConseil& page, int ligne, const QString& texte) {
    ASSERT_TRUE(soutien::saisir_la_cellule(page.tableau, ligne, conseil::APPRECIATION, texte));
}

inline void enregistrer(conseil::PageConseil& page) { soutien::cliquer(page.bouton_enregistrer); }

// The term of that identifier taken from the page's list.
inline void prendre_la_periode(conseil::PageConseil& page, const QString& periode) {
    ASSERT_TRUE(soutien::choisir_au_clavier(page.choix_periode, page.choix_periode->findData(periode)));
}

}  // namespace essai_conseil
