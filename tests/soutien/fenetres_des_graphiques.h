// Whether a chart that counts only the rows of a window ending today (the fourteen last days, the
// twelve last weeks) has anything to draw: a chart that counts nothing leaves no card, so in the
// holidays the fourteen days' card is rightly absent. Computed from the rows as the resource
// defines their dates; a chart of no such window always counts its rows.
#pragma once

#include "socle/valeurs.h"
#include "soutien/jour_des_essais.h"

#include <QDate>
#include <QString>

#include <vector>

namespace soutien {

inline bool compte_dans_sa_fenetre(const QString& serie, const std::vector<Json>& lignes,
                                   const QDate& aujourdhui = soutien::aujourdhui_a_l_ecole()) {
    const char* cle = nullptr;
    QDate premier, dernier = aujourdhui;
    const QDate lundi = aujourdhui.addDays(1 - aujourdhui.dayOfWeek());
    if (serie == QLatin1String("absences_par_jour")) {
        cle = "date";
        premier = aujourdhui.addDays(-13);
    } else if (serie == QLatin1String("justificatifs_par_semaine") || serie == QLatin1String("seances_par_semaine")) {
        cle = serie == QLatin1String("seances_par_semaine") ? "date" : "date_absence";
        premier = lundi.addDays(-7 * 11);
        dernier = lundi.addDays(6);
    } else {
        return true;
    }
    for (const Json& l : lignes) {
        const QDate jour = QDate::fromString(valeurs::texte_ou_vide(l, cle).left(10), Qt::ISODate);
        if (jour.isValid() && premier <= jour && jour <= dernier) return true;
    }
    return false;
}

}  // namespace soutien
