// What the teacher's-day tests share: the workspace's column walked as a person does, rail group
// after rail group, and a row of the panel clicked.
#pragma once

#include "ui/cadre/espace.h"
#include "ui/parcours/banc.h"

#include <QListWidget>

namespace usage {

// Every code of the column, rail group after rail group, as the panel lists them once its
// group's button is clicked.
inline QStringList codes_du_menu(espace::Espace& e) {
    QStringList codes;
    for (const QString& cle : e.rail->cles()) {
        parcours::cliquer(e.rail->bouton(cle));
        QApplication::processEvents();
        for (const QString& code : e.volet->_codes)
            if (!code.isEmpty() && !codes.contains(code)) codes << code;
    }
    return codes;
}

// The labels of the panel's rows over every rail group.
inline QStringList libelles_du_menu(espace::Espace& e) {
    QStringList libelles;
    for (const QString& cle : e.rail->cles()) {
        parcours::cliquer(e.rail->bouton(cle));
        QApplication::processEvents();
        for (int i = 0; i < e.volet->liste->count(); ++i)
            if (!e.volet->_codes.value(i).isEmpty()) libelles << e.volet->liste->item(i)->text();
    }
    return libelles;
}

// Clicks the rail groups until the panel lists the row of that code, then clicks the row.
inline bool ouvrir_le_code(espace::Espace& e, const QString& code) {
    for (const QString& cle : e.rail->cles()) {
        parcours::cliquer(e.rail->bouton(cle));
        QApplication::processEvents();
        const qsizetype rang = e.volet->_codes.indexOf(code);
        if (rang < 0) continue;
        QListWidgetItem* ligne = e.volet->liste->item(static_cast<int>(rang));
        e.volet->liste->scrollToItem(ligne);
        parcours::cliquer(e.volet->liste->viewport(), e.volet->liste->visualItemRect(ligne).center());
        QApplication::processEvents();
        return true;
    }
    return false;
}

}  // namespace usage
