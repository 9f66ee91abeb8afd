#include "regles/tableur/tableur_fuseaux.h"

#include "regles/tableur/tableur_telephones.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>

namespace tableur {

QString fuseau_du_pays(const QString& pays) {
    static const QString MALI = QStringLiteral("Africa/Bamako");
    const QLocale::Territory territoire = QLocale::codeToTerritory(region_du_pays(pays));
    if (territoire == QLocale::AnyTerritory) return MALI;
    QList<QByteArray> zones = QTimeZone::availableTimeZoneIds(territoire);
    if (zones.isEmpty()) return MALI;
    // A country of several zones (RD Congo) keeps the first by name, Kinshasa's before Lubumbashi's.
    std::sort(zones.begin(), zones.end());
    return QString::fromLatin1(zones.front());
}

std::string jour_dans_le_fuseau(const QString& fuseau, std::int64_t us) {
    const QDateTime instant = QDateTime::fromMSecsSinceEpoch(us / 1000, Qt::UTC);
    const QTimeZone zone(fuseau.toLatin1());
    return (zone.isValid() ? instant.toTimeZone(zone) : instant).date().toString(Qt::ISODate).toStdString();
}

}  // namespace tableur
