// The months a pupil owes, computed by a test from his enrolment row as the API serves it, apart
// from the rule it checks: nothing for a cancelled enrolment; else each month of which one day at
// least he is in the school, from his enrolment's day (`date_inscription`), out between each of
// his departures (`sorties`: `depart` included) and its return (`retour` excluded).
#pragma once

#include "socle/valeurs.h"

#include <QDate>

namespace soutien {

inline QDate jour_de_la_ligne(const Json& l, const char* cle) {
    return QDate::fromString(valeurs::texte_ou_vide(l, cle).left(10), Qt::ISODate);
}

// Whether he is in the school on `jour`.
inline bool dans_l_ecole_le(const Json& inscription, const QDate& jour) {
    if (valeurs::texte_ou_vide(inscription, "statut") == QLatin1String("annulee")) return false;
    const QDate entree = jour_de_la_ligne(inscription, "date_inscription");
    if (entree.isValid() && jour < entree) return false;
    const Json& sorties = valeurs::champ(inscription, "sorties");
    if (sorties.is_array())
        for (const Json& o : sorties) {
            const QDate de = jour_de_la_ligne(o, "depart"), a = jour_de_la_ligne(o, "retour");
            if (de.isValid() && de <= jour && (!a.isValid() || jour < a)) return false;
        }
    return true;
}

// Whether he owes the month `mois` of `annee`.
inline bool doit_le_mois(const Json& inscription, int mois, int annee) {
    const QDate premier(annee, mois, 1);
    for (QDate j = premier; j < premier.addMonths(1); j = j.addDays(1))
        if (dans_l_ecole_le(inscription, j)) return true;
    return false;
}

}  // namespace soutien
