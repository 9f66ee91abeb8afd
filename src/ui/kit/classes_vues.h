// What a screen that shows one class at a time reads of its classes and offers in its chooser: the
// school and the years the client views, the classes of them by name, their identifiers, and the
// chooser refilled with them.
#pragma once

#include "socle/json.h"

#include <QComboBox>
#include <QString>
#include <QStringList>

#include <vector>

namespace api::client {
class ClientApi;
}
namespace miroir {
class Miroir;
}

namespace classes_vues {

// The client's school ("" when unset, or without a client) and the identifiers of the year it
// views (empty: every year), as the mirror's lists take them.
struct Portee {
    QString ecole;
    QStringList annees;
};
Portee portee(const api::client::ClientApi* client);

// The classes of that school and those years, by name.
std::vector<Json> lister(miroir::Miroir& miroir, const Portee& portee);

// The identifiers of the classes, in their order.
QStringList identifiants(const std::vector<Json>& classes);

// The chooser emptied and refilled with the classes in their order: each under its name (its
// identifier when it has none), with its identifier as the item's data.
void remplir(QComboBox& choix, const std::vector<Json>& classes);

}  // namespace classes_vues
