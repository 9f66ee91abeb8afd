// The tests' own today: the day at the school a test runs on, reckoned from the UTC clock and the
// school's zone by name, apart from the workstation's reader. The test processes run at another
// zone than the demo school's (Paris against Bamako), so that the computer's day is not the
// school's for an hour each night; a test that names « today » asks here.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace soutien {

// The demo school's zone: Mali's.
inline const QString ZONE_DE_LA_DEMO = QStringLiteral("Africa/Bamako");

// Now at the school of zone `zone` (an IANA name), as its wall clock reads, the zone dropped.
inline QDateTime maintenant_a_l_ecole(const QString& zone = ZONE_DE_LA_DEMO) {
    const QTimeZone z(zone.toLatin1());
    const QDateTime la_bas = QDateTime::currentDateTimeUtc().toTimeZone(z.isValid() ? z : QTimeZone::utc());
    return QDateTime(la_bas.date(), la_bas.time());
}

// The school's day now.
inline QDate aujourdhui_a_l_ecole(const QString& zone = ZONE_DE_LA_DEMO) { return maintenant_a_l_ecole(zone).date(); }

}  // namespace soutien
