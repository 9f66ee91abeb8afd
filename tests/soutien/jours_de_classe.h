// A school day on the demo instance: its clock moved to the first day from its today on, Monday to
// Friday, that none of its holidays covers, for the tests whose task needs lessons that day (a
// roll call, a home listing them) whatever the calendar date they run on.
#pragma once

#include "instance_demo.h"
#include "socle/valeurs.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

namespace soutien {

// The instance's holiday rows (as the demonstration account reads them).
inline std::vector<Json> conges_de(const InstanceDemo& instance) {
    std::vector<Json> conges;
    const Json page = instance
                          .appeler(QStringLiteral("GET"), QStringLiteral("/ressources/conges/?taille=1000"), nullptr,
                                   instance.jeton())
                          .json;
    if (page.is_object() && page.contains("results"))
        for (const Json& c : page["results"]) conges.push_back(c);
    return conges;
}

// Whether one of those rows covers the day.
inline bool en_conge(const std::vector<Json>& conges, const QDate& jour) {
    const QString iso = jour.toString(Qt::ISODate);
    for (const Json& c : conges) {
        const QString debut = valeurs::texte_ou_vide(c, "date_debut").left(10);
        const QString fin = valeurs::texte_ou_vide(c, "date_fin").left(10);
        if (!debut.isEmpty() && debut <= iso && iso <= (fin.isEmpty() ? debut : fin)) return true;
    }
    return false;
}

// Moves the instance's clock (the same hour) to its first school day from today on; returns it.
inline QDate caler_sur_un_jour_de_classe(const InstanceDemo& instance) {
    const std::vector<Json> conges = conges_de(instance);
    const QDate aujourdhui = instance.horloge().date();
    QDate jour = aujourdhui;
    while (jour.dayOfWeek() > 5 || en_conge(conges, jour)) jour = jour.addDays(1);
    if (jour != aujourdhui) instance.avancer_horloge(aujourdhui.daysTo(jour) * 86400LL * 1000);
    return jour;
}

}  // namespace soutien
