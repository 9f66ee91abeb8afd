// The system's own signal that the network changed (a cable plugged, a Wi-Fi joined), when the
// system has a service that tells it. Kept apart from the interface kit: it is the only part of
// the workstation that needs Qt's network module.
#pragma once

#include <QObject>

#include <functional>

namespace joignabilite {

// Calls `changement` on the window thread each time the system says its reachability changed,
// for as long as `contexte` lives. False when the system has no such service: nothing will call.
bool ecouter(QObject* contexte, std::function<void()> changement);

}  // namespace joignabilite
