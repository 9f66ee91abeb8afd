/*
 * Settles which time zone applies to a school and which calendar day an instant falls on there.
 * The school's own zone is tried first, then its town's, then its country's; each earlier step
 * yields to the next when it has no usable answer, and the country step always ends on a name.
 * Nothing is kept between calls except the constant fallback name.
 */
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
    // A country of several zones (RD Congo) keeps the first by name, its capital's (Kinshasa's
    // before Lubumbashi's); its towns say their own (`fuseau_de_la_ville`).
    std::sort(zones.begin(), zones.end());
    return QString::fromLatin1(zones.front());
}

bool fuseau_connu(const QString& fuseau) {
    if (fuseau.isEmpty()) return false;
    return QTimeZone::isTimeZoneIdAvailable(fuseau.toLatin1()) && QTimeZone(fuseau.toLatin1()).isValid();
}

// Blanks around the id are ignored, as in `fuseau_de_l_ecole`, so an id accepted here is one that
// function will use.
QString fuseau_non_valable(const QString& fuseau) {
    const QString f = fuseau.trimmed();
    if (f.isEmpty() || fuseau_connu(f)) return {};
    return QStringLiteral("Fuseau horaire « ") + f +
           QStringLiteral(" » : ce n'est pas un fuseau connu. Écrivez-le comme « Africa/Lubumbashi » ou "
                          "« Africa/Kinshasa ».");
}

QString fuseau_de_l_ecole(const QString& pays, const QString& ville, const QString& fuseau) {
    if (const QString dit = fuseau.trimmed(); fuseau_connu(dit)) return dit;
    if (const QString de_la_ville = fuseau_de_la_ville(pays, ville); !de_la_ville.isEmpty()) return de_la_ville;
    return fuseau_du_pays(pays);
}

// The date is taken after conversion: 23:30 UTC on 1 March is 01:30 in Africa/Lubumbashi (UTC+2),
// which gives 2 March.
std::string jour_dans_le_fuseau(const QString& fuseau, std::int64_t us) {
    const QDateTime instant = QDateTime::fromMSecsSinceEpoch(us / 1000, Qt::UTC);
    const QTimeZone zone(fuseau.toLatin1());
    return (zone.isValid() ? instant.toTimeZone(zone) : instant).date().toString(Qt::ISODate).toStdString();
}

}  // namespace tableur
