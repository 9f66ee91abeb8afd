// A helper that types as a person does, and one that does not.
#pragma once

#include <QLineEdit>
#include <QTest>

namespace soutien {

inline void taper(QLineEdit* champ, const QString& texte) { QTest::keyClicks(champ, texte); }

inline void taper_et_valider(QLineEdit* champ, const QString& texte) {
    taper(champ, texte);
    QTest::keyClick(champ, Qt::Key_Return);
}

inline void cliquer(QWidget* w, QPoint ici = {}) {
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, ici.isNull() ? w->rect().center() : ici);
}

inline QString lu(QLineEdit* champ) { return champ->text(); }

}  // namespace soutien
