// What the parts of the resource screen share among themselves and nothing else sees: the first
// item of the period chooser and the rights as the catalogue takes them.
#pragma once

#include "catalogue/ressources.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace ressource::interne {

// "Toute l'année": the first item of the period chooser, whose data is the empty text.
inline const QString TOUTE_L_ANNEE = QStringLiteral("Toute l'année");
// Set on the table when the workspace reloads the screen after a synchronisation: that reading
// keeps the rows chosen and the scroll (any other reload chooses nothing).
inline constexpr const char* GARDER_LE_CHOIX = "garder_le_choix";

// The rights of the screen as the catalogue's tests take them.
inline ressources::Droits droits_du_catalogue(const std::optional<QSet<QString>>& droits) {
    if (!droits) return std::nullopt;
    QStringList liste(droits->cbegin(), droits->cend());
    liste.sort();
    return liste;
}

}  // namespace ressource::interne
