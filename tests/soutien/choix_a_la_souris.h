// A chooser's row picked as a person picks it, with the mouse and the keyboard: a click opens the
// chooser, the row's label is typed in its search, Return takes it. Header only, without the test
// framework: the screens' benchmarks press the workspace's choosers with it too.
#pragma once

#include "ui/kit/selecteur.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QWidget>

namespace parcours {

inline void cliquer(QWidget* w, QPoint ici = {}) {
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, ici.isNull() ? w->rect().center() : ici);
}

// A label as a person types it on a plain keyboard into a search that folds accents: the accents
// dropped, only ASCII kept (QTest types ASCII keys only).
inline QString sans_accents(const QString& texte) {
    QString r;
    for (const QChar c : texte.normalized(QString::NormalizationForm_D))
        if (c.unicode() < 128) r += c;
    return r;
}

// Picks the row `rang` of a searchable chooser as a person does: a click opens it, the row's label
// is typed in its search, Return takes it. False when a step failed.
inline bool choisir(selecteur::Selecteur* choix, int rang) {
    if (!choix || rang < 0 || rang >= choix->count()) return false;
    cliquer(choix);
    QDeadlineTimer limite(5000);
    while (!(choix->fenetre() && choix->fenetre()->isVisible()) && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!choix->fenetre() || !choix->fenetre()->isVisible()) return false;
    QTest::keyClicks(QApplication::focusWidget(), sans_accents(choix->itemText(rang)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    // The window manager gives the keyboard back to the window when the list closes (the offscreen
    // platform has none).
    if (QApplication::activeWindow() != choix->window()) QApplication::setActiveWindow(choix->window());
    return !choix->fenetre()->isVisible() && choix->currentIndex() == rang;
}

}  // namespace parcours
