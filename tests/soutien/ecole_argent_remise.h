// A school for the tests of what a family's payments cover, made through the demo instance's
// API once per instance: its own name and sigle, a September–July year around today (the months
// up to today's due, the others to come), a class at a monthly fee with registration fees, and
// two pupils created with that class, the first given a discount on his schooling. The figures
// the tests expect are read back from the API's rows, not from these settings.
#pragma once

#include "ecole_autre_argent.h"

#include <QDate>

namespace soutien {

struct EcoleRemise {
    EcoleArgent ecole;
    Json annee;                      // the year's row
    std::vector<Json> inscriptions;  // in the order of the pupils
};

// The school year from September to July that holds today (the coming one in August).
inline std::pair<QString, QString> annee_septembre_juillet(const QDate& aujourdhui) {
    const int debut = aujourdhui.month() >= 8 ? aujourdhui.year() : aujourdhui.year() - 1;
    return {QDate(debut, 9, 1).toString(Qt::ISODate), QDate(debut + 1, 7, 10).toString(Qt::ISODate)};
}

inline EcoleRemise creer_ecole_remise(const InstanceDemo& instance, const QString& jeton, const QString& nom,
                                      const QString& sigle, long long remise) {
    ReglagesEcoleArgent r;
    r.nom = nom;
    r.sigle = sigle;
    const auto [debut, fin] = annee_septembre_juillet(QDate::currentDate());
    r.debut = debut;
    r.fin = fin;
    r.annee_libelle = debut.left(4) + QLatin1Char('-') + fin.left(4);
    r.classe = QStringLiteral("6e Remise");
    r.tarif_mensuel = 12500;
    r.frais_inscription = 7500;
    r.eleves = 2;
    EcoleRemise e;
    e.ecole = creer_ecole_argent(instance, jeton, r);
    for (const Json& a : argent::lignes(instance, jeton, QStringLiteral("annees-scolaires")))
        if (argent::texte(a, "id") == e.ecole.annee) e.annee = a;
    for (const QString& el : e.ecole.eleves) e.inscriptions.push_back(inscription_de(instance, jeton, e.ecole, el));
    if (!e.inscriptions.empty() && e.inscriptions.front().is_object())
        e.inscriptions.front() = argent::demander(instance, jeton, QStringLiteral("PATCH"),
                                                  QStringLiteral("/ressources/inscriptions/") +
                                                      argent::texte(e.inscriptions.front(), "id") + QLatin1Char('/'),
                                                  Json{{"remise", remise}, {"motif_remise", "Fratrie"}});
    return e;
}

}  // namespace soutien
