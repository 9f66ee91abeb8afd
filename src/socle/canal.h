// The channel this copy was installed from, which decides how it is updated: the stores update
// the program themselves, so the workstation sends their users to the store.
#pragma once

#include "reglages.h"

#include <QString>

namespace canal {

inline const QString STORE = QStringLiteral("store");                  // Microsoft Store (MSIX)
inline const QString MAC_APP_STORE = QStringLiteral("mac-app-store");  // Mac App Store
inline const QString FLATHUB = QStringLiteral("flathub");              // Flathub (Flatpak)
inline const QString DIRECT = QStringLiteral("direct");                // installed by hand

// Store identifiers, fixed when the program is built (MIREVO_ID_STORE, MIREVO_ID_MAC_APP_STORE).
inline const QString ID_STORE = QString::fromUtf8(MIREVO_ID_STORE);
inline const QString ID_MAC_APP_STORE = QString::fromUtf8(MIREVO_ID_MAC_APP_STORE);
// Opens the application's page in the Microsoft Store application.
inline const QString LIEN_STORE = QStringLiteral("ms-windows-store://pdp/?productid=") + ID_STORE;

// One of the four constants above; the system is read at each call: an MSIX package identity,
// then APP_SANDBOX_CONTAINER_ID, then FLATPAK_ID (each counted only when not empty).
QString canal();

// The product page in the Mac App Store, or its updates page when ID_MAC_APP_STORE is empty.
QString lien_mac_app_store();

}  // namespace canal
