// The school's today and now on the workstation. A school's day is its own: a payment taken at
// half past midnight in Douala is dated that day, whatever zone the computer is set to. Every
// screen, form default, recorded date and « today » asks this reader, with the zone of the school
// it shows (its place's, `tableur::fuseau_de_l_ecole`); nothing else turns the clock into a day.
#pragma once

#include "socle/horloge.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace jour_de_l_ecole {

// The zone of a school whose country the system does not know (Mali's, the default country's).
inline const QString FUSEAU_PAR_DEFAUT = QStringLiteral("Africa/Bamako");

// The zone named `fuseau` (« Africa/Douala »); the default zone for an empty or unknown name.
QTimeZone zone(const QString& fuseau);

// The zone of the school the workstation shows: its chosen school's, a teacher's from his
// assignments. Put by the workspace when it learns it (its copy, a change of school); the
// default zone until then.
void poser_le_fuseau(const QString& fuseau);
QString fuseau();

// The clock the school's day is read on: the process's, or the one a test put in its place
// (null: the process's again). A screen's own clock that is the process's reads the test's too.
void poser_l_horloge(const horloge::Horloge* horloge);
const horloge::Horloge& horloge_du_jour();

// Now, at the school of zone `fuseau`: its wall-clock date and time, the zone dropped (a time
// of its timetable compares with it as written).
QDateTime maintenant(const QString& fuseau, const horloge::Horloge& horloge = horloge::systeme());
// The school's day now.
QDate aujourdhui(const QString& fuseau, const horloge::Horloge& horloge = horloge::systeme());
// The same at the school the workstation shows.
QDateTime maintenant(const horloge::Horloge& horloge = horloge::systeme());
QDate aujourdhui(const horloge::Horloge& horloge = horloge::systeme());

// The wall-clock date and time at the school of an instant (milliseconds since 1970), zone dropped.
QDateTime heure_de(qint64 epoque_ms, const QString& fuseau);

}  // namespace jour_de_l_ecole
