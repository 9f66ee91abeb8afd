// CTest label: rien_perdu
// What the tests of typed work kept share: the questions the window asks answered by real key and
// mouse events on the dialog shown (and told apart from a dialog that swallows them), the roll
// call's statuses and the grade grid's cells worked as a person works them.
#pragma once

#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "ui/enseignant/appel.h"
#include "ui/enseignant/notes.h"
#include "ui/kit/modale.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <functional>

namespace rien_perdu {

using parcours::attendre;

// A gesture that answers a dialog on show: keys where its focus is, or a click on a button.
using Geste = std::function<void(QDialog&)>;

// The button of `dialogue` whose text is `texte`, nullptr when none.
inline QPushButton* bouton(QDialog& dialogue, const QString& texte) {
    for (QPushButton* b : dialogue.findChildren<QPushButton*>())
        if (b->text().remove(QLatin1Char('&')) == texte) return b;
    return nullptr;
}

// Each key where the dialog's focus is.
inline Geste touches(std::initializer_list<Qt::Key> cles) {
    const QList<Qt::Key> liste(cles);
    return [liste](QDialog& d) {
        for (const Qt::Key cle : liste) {
            if (!d.isVisible()) return;
            QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, cle);
            QApplication::processEvents();
        }
    };
}

// A click of the mouse in the middle of the button `texte`.
inline Geste clic(const QString& texte) {
    return [texte](QDialog& d) {
        QPushButton* b = bouton(d, texte);
        if (!b) return;
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
        QApplication::processEvents();
    };
}

// The questions asked through the kit's seam: each one shown and active as on a desktop, answered
// by `geste`; a question still on show after the gesture swallowed it (it is counted, then taken
// down so that the test goes on).
struct Questions {
    int posees = 0;
    int avalees = 0;
    QStringList textes;
    Geste geste = touches({Qt::Key_Escape});
    modale::GuichetTemporaire guichet{modale::Guichet{.executer = [this](QDialog& d) {
        ++posees;
        QStringList lus;
        for (QLabel* l : d.findChildren<QLabel*>())
            if (!l->text().isEmpty()) lus << l->text();
        textes << lus.join(QLatin1Char('\n'));
        d.show();
        QApplication::setActiveWindow(&d);
        QApplication::processEvents();
        geste(d);
        if (d.isVisible()) {
            ++avalees;
            d.hide();
            return int(QDialog::Rejected);
        }
        return d.result();
    }}};
};

// The status of rank `rang` (0 present, 1 late, 2 absent) picked in row `ligne`, by the keyboard.
inline bool marquer(appel::EcranAppel& ecran, int ligne, int rang) {
    auto* choix = qobject_cast<QComboBox*>(ecran.tableau->cellWidget(ligne, appel::COL_STATUT));
    if (!choix) return false;
    ecran.tableau->scrollTo(ecran.tableau->model()->index(ligne, 0));
    return parcours::choisir_au_clavier(choix, rang);
}

inline QString statut(const appel::EcranAppel& ecran, int ligne) {
    auto* choix = qobject_cast<QComboBox*>(ecran.tableau->cellWidget(ligne, appel::COL_STATUT));
    return choix ? choix->currentData().toString() : QString();
}

inline QString texte(const QTableWidget* t, int r, int c) { return soutien::texte_de_cellule(t, r, c); }

using soutien::cliquer_cellule;

// A value typed into a cell of the grade grid as a person does: a click on the cell, the keys
// (the first opens the editor), Return (committed by a queued call of the delegate).
inline void taper_dans_la_grille(QTableWidget* grille, int rang, int colonne, const QString& valeur) {
    cliquer_cellule(grille, rang, colonne);
    for (const QChar c : valeur) QTest::keyClicks(QApplication::focusWidget(), QString(c));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    QApplication::processEvents();
}

// The first row of the grade grid whose mark and appreciation are both empty and which is not
// absent, -1 when none.
inline int ligne_vide(const QTableWidget* grille) {
    for (int r = 0; r < grille->rowCount(); ++r) {
        const QTableWidgetItem* absent = grille->item(r, notes::COL_ABSENT);
        if (absent && absent->checkState() == Qt::Checked) continue;
        if (texte(grille, r, notes::COL_NOTE).isEmpty() && texte(grille, r, notes::COL_APPRECIATION).isEmpty())
            return r;
    }
    return -1;
}

}  // namespace rien_perdu
