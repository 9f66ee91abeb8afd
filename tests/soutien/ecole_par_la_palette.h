// The school chosen as a person chooses it from the keyboard: Ctrl+Maj+E where the keyboard is,
// a space and words of its name typed in the palette, Return on the line that names it; true once
// the workspace's client stands on `ecole`.
#pragma once

#include "soutien/acces/cadre.h"
#include "soutien/attente.h"
#include "soutien/clavier_souris.h"
#include "soutien/poste_du_compte.h"
#include "ui/cadre/espace.h"
#include "ui/cadre/palette.h"

#include <QApplication>
#include <QListWidget>
#include <QString>
#include <QTest>

namespace soutien {

inline bool choisir_l_ecole_par_la_palette(espace::Espace* e, const QString& mots, const QString& ecole) {
    if (!e) return false;
    touche(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier, e);
    if (!attendre([&] { return e->palette && e->palette->isVisible(); }, 5000)) return false;
    QApplication::setActiveWindow(e->palette);
    QTest::keyClicks(e->palette->champ, QStringLiteral(" ") + mots);
    const bool trouvee = attendre(
        [&] {
            for (int i = 0; i < e->palette->liste->count(); ++i)
                if (e->palette->liste->item(i)->text().contains(mots)) return true;
            return false;
        },
        20000);
    if (!trouvee) return false;
    QTest::keyClick(e->palette->champ, Qt::Key_Return);
    essai::laisser_passer();
    return attendre([&] { return e->client->ecole == ecole; }, 20000);
}

}  // namespace soutien
