/*
 * Connects a callback to Qt's reachability signal, loading a network backend first when none is in
 * place, and reports false when an argument is missing or no backend can be had.
 */
#include "reseau/joignabilite.h"

#include <QNetworkInformation>

namespace joignabilite {

bool ecouter(QObject* contexte, std::function<void()> changement) {
    if (!contexte || !changement) return false;
    // The instance is shared by the process, so one already loaded is reused.
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return false;
    QNetworkInformation* information = QNetworkInformation::instance();
    if (!information) return false;
    QObject::connect(information, &QNetworkInformation::reachabilityChanged, contexte,
                     [changement = std::move(changement)](QNetworkInformation::Reachability) { changement(); });
    return true;
}

}  // namespace joignabilite
