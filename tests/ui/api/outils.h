// CTest label: terrain
// What the field tests share: a workstation attached to a demo instance (the account's life of
// the `compte` tests), the rows of each resource counted on the instance and in the mirror, and
// waits by polling with generous bounds.
#pragma once

#include "api/instance.h"
#include "soutien/poste_du_compte.h"

#include "soutien/attente.h"
#include <QCoreApplication>

#include <QDeadlineTimer>

#include <functional>

namespace terrain {

// Runs the event loop until `condition` holds or `ms` have passed; returns the condition.
inline bool attendre(const std::function<bool()>& condition, int ms = 120000) {
    return soutien::attendre(condition, ms);
}

// For every resource the instance lists, its rows on the instance (the `count` of a one-row
// page, faults off) against the mirror's; the resources compared, and the first difference.
struct Comparaison {
    int comparees = 0;
    QString ecart;  // empty when every count matched
};

inline Comparaison comparer(const soutien::InstanceDemo& instance, const QString& dossier, const QString& cle) {
    Comparaison c;
    const QString jeton = instance.jeton();
    api::client::ClientApi client(instance.racine_api());
    const QStringList ressources = api::instance::lire_capacites(client).ressources;
    client.fermer();
    miroir::Miroir m(dossier, cle);
    for (const QString& r : ressources) {
        const auto reponse = instance.appeler(
            QStringLiteral("GET"), QStringLiteral("/ressources/") + r + QStringLiteral("/?taille=1"), nullptr, jeton);
        if (reponse.statut != 200 || !reponse.json.is_object()) continue;
        const long long attendues = reponse.json.value("count", -1LL);
        const long long tenues = m.compter(r);
        ++c.comparees;
        if (attendues != tenues && c.ecart.isEmpty())
            c.ecart = r + QStringLiteral(" : ") + QString::number(tenues) + QStringLiteral(" sur ") +
                      QString::number(attendues);
    }
    m.fermer();
    return c;
}

}  // namespace terrain
