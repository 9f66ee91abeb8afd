// The viewed agenda as an iCalendar file (RFC 5545): the dated lessons and the holidays as
// events, lines folded at 75 octets, the school's zone written as one fixed period or every
// time in UTC when its offset changes within the file. Lessons carry the server feed's
// identifiers, so that a lesson imported once is the same event the subscription sends later.
#pragma once

#include "socle/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace agenda_ics {

// A plain date (an all-day event) or a date-time without zone (the school's wall-clock time).
using Moment = std::variant<QDate, QDateTime>;

struct Evenement {
    QString uid;  // without the domain part
    QString titre;
    Moment debut;
    Moment fin;  // for an all-day event, the day after the last one
    QString lieu;
    QString description;
};

// Minutes to add to UTC to read a wall-clock moment of the school.
using Decalage = std::function<int(const QDateTime&)>;

// The events of the lessons and holidays. A lesson on a day a holiday closes is left out, and so
// is a lesson that ends before it starts, counted in `impossibles` when given; holidays of one name
// and the same days (one row per school) are one event.
std::vector<Evenement> evenements(const std::vector<Json>& cours, const std::vector<Json>& conges = {},
                                  int* impossibles = nullptr);
QString nom_de_fichier(const QString& titre, const QDate& reference);

QString calendrier(const std::vector<Evenement>& lignes, const QString& nom, const QString& tzid,
                   const Decalage& decalage_du, const QString& domaine = QStringLiteral("poste"),
                   std::optional<QDateTime> maintenant = std::nullopt);
// The offsets of a zone through Qt's zone database; a zone Qt does not know gives this
// computer's zone.
Decalage decalage_qt(const QString& tzid);
QString echapper(const QString& texte);
QString plier(const QString& ligne);
QString _decalage(int minutes);
QString _uid(const Json& cours);

}  // namespace agenda_ics
