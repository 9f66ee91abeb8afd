// A month's payment as « Encaissements › Nouveau » saves it, for tests that send it by the queue.
#pragma once

#include "api/envoi.h"
#include "socle/json.h"

#include <QDate>
#include <QString>
#include <QUuid>

namespace soutien {

// A payment of the month of `jour` on the enrolment `inscription`, in cash, under an identifier
// drawn here (its `identifiant` and `objet`).
inline api::envoi::Geste geste_de_paiement(const QString& inscription, long long montant, const QDate& jour) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    api::envoi::Geste g;
    g.libelle = QStringLiteral("Encaissements : paiement");
    g.methode = QStringLiteral("POST");
    g.url = QStringLiteral("/encaissements/");
    g.ressource = QStringLiteral("encaissements");
    g.corps = Json{{"id", json::utf8(id)},
                   {"reference_client", json::utf8(id)},
                   {"inscription", json::utf8(inscription)},
                   {"type_paiement", "mensualite"},
                   {"montant", montant},
                   {"mois", jour.month()},
                   {"annee", jour.year()},
                   {"mode_paiement", "especes"},
                   {"date_paiement", json::utf8(jour.toString(Qt::ISODate))}};
    g.identifiant = id;
    g.objet = id;
    g.creation = true;
    return g;
}

}  // namespace soutien
