// Gestures on the date, time and list fields of a form, as a person makes them from the keyboard
// and the mouse: a date or a time stepped section by section with the arrows, a row of a list
// clicked, a button clicked in its window shown first. For widget tests only.
#pragma once

#include "soutien/clavier_souris.h"
#include "ui/kit/modale.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

namespace soutien {

// The window of `w` shown as the active one when it is not yet (a page built outside any
// workspace stands in a window of its own).
inline void fenetre_montree(QWidget* w) {
    QWidget* fenetre = w->window();
    if (fenetre->isVisible()) return;
    fenetre->resize(1100, 800);
    montrer(*fenetre);
}

// A click on the button, its window shown first.
inline void appuyer_sur(QAbstractButton* bouton) {
    fenetre_montree(bouton);
    cliquer(bouton);
}

// The row `rang` of the list clicked at its visible place, its window shown first.
inline void prendre_la_ligne(QListWidget* liste, int rang) {
    fenetre_montree(liste);
    cliquer_la_cellule(liste, liste->model()->index(rang, 0));
}

// The section of the field that starts after `position` characters of its text made current by
// the keyboard (Home, then the right arrow), then stepped with the up or down arrow `pas` times.
inline void pas_a_pas(QAbstractSpinBox* champ, int position, int pas) {
    QTest::keyClick(champ, Qt::Key_Home);
    for (int i = 0; i < position; ++i) QTest::keyClick(champ, Qt::Key_Right);
    for (int i = 0; i < (pas < 0 ? -pas : pas); ++i) QTest::keyClick(champ, pas < 0 ? Qt::Key_Down : Qt::Key_Up);
}

// The date field brought to `voulu` from the keyboard: its year, month, then day numbers stepped
// with the arrows (the text reads "…dd/MM/yyyy", a weekday's name possibly before). False when
// the field does not show that date then.
inline bool dater(QDateEdit* champ, const QDate& voulu) {
    fenetre_montree(champ);
    QTest::mouseClick(champ, Qt::LeftButton);
    const auto debut_du_jour = [champ] {
        const QString t = champ->text();
        return static_cast<int>(t.indexOf(QLatin1Char('/'))) - 2;
    };
    pas_a_pas(champ, static_cast<int>(champ->text().lastIndexOf(QLatin1Char('/'))) + 1,
              voulu.year() - champ->date().year());
    pas_a_pas(champ, debut_du_jour() + 3, voulu.month() - champ->date().month());
    pas_a_pas(champ, debut_du_jour(), voulu.day() - champ->date().day());
    QApplication::processEvents();
    return champ->date() == voulu;
}

// The time field brought to `voulu` from the keyboard: its hours, then minutes stepped with the
// arrows (the text reads "HH:mm"). False when the field does not show that time then.
inline bool regler_l_heure(QTimeEdit* champ, const QTime& voulu) {
    fenetre_montree(champ);
    QTest::mouseClick(champ, Qt::LeftButton);
    pas_a_pas(champ, 0, voulu.hour() - champ->time().hour());
    pas_a_pas(champ, 3, voulu.minute() - champ->time().minute());
    QApplication::processEvents();
    return champ->time() == QTime(voulu.hour(), voulu.minute());
}

// A question answered as a person does: the dialog shown, its button of that text clicked.
// `questions` gathers the texts of the dialogs met.
inline modale::Guichet repondre_par(const QString& bouton_voulu, QStringList* questions = nullptr) {
    modale::Guichet g;
    g.executer = [bouton_voulu, questions](QDialog& d) {
        d.show();
        QApplication::processEvents();
        if (questions)
            for (QLabel* l : d.findChildren<QLabel*>())
                if (!l->text().isEmpty()) *questions << l->text();
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->isVisible() && b->text() == bouton_voulu) {
                QTest::mouseClick(b, Qt::LeftButton);
                break;
            }
        QApplication::processEvents();
        const int r = d.result();
        d.hide();
        return r;
    };
    return g;
}

}  // namespace soutien
