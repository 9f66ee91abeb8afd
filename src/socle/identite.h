// How the workstation names itself: to the system and Qt, in its data folder's name, to the user
// and, by two declarative headers, to every instance it talks to.
#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace identite {

inline const QString PLATEFORME = QStringLiteral("bureau");
inline const QString VERSION = QStringLiteral("0.26.0");
inline const QString NOM_AFFICHE = QStringLiteral("Mirevo Ostrane");
inline const QString NOM_STORE = QStringLiteral("Mirevo Ostrane");
inline const QString NOM_APPLICATION = QStringLiteral("Mirevo Bureau");
inline const QString NOM_AUTEUR = QStringLiteral("Mirevo");
// The only hosts (and their subdomains) towards which an update link given by an instance may
// point: the publisher's own domain, the Flathub store, the Microsoft Store's web host.
inline const QStringList DOMAINES_EDITEUR = {QStringLiteral("mirevo.app"), QStringLiteral("flathub.org"),
                                             QStringLiteral("apps.microsoft.com")};

// Header name and value, in sending order.
using Entetes = std::vector<std::pair<QString, QString>>;

// A new list each call: X-Client then X-Client-Version.
Entetes entetes();

}  // namespace identite
