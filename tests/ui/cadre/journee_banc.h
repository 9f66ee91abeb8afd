// CTest label: enseignant_usage
// What the teacher's-day tests share: the workspace's column walked as a person does, rail group
// after rail group, and a row of the panel clicked.
#pragma once

#include "soutien/banc_des_parcours.h"
#include "ui/cadre/espace.h"

#include <QListWidget>

namespace usage {

// Every code of the column, rail group after rail group, as the panel lists them once its
// group's button is clicked.
inline QStringList codes_du_menu(espace::Espace& e) {
    QStringList codes;
    for (const QString& cle : e.rail->cles()) {
        parcours::cliquer(e.rail->bouton(cle));
        QApplication::processEvents();
        for (const QString& code : e.volet->codes_des_lignes)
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
            if (!e.volet->codes_des_lignes.value(i).isEmpty()) libelles << e.volet->liste->item(i)->text();
    }
    return libelles;
}

using parcours::ouvrir_le_code;

}  // namespace usage
