// What an instance declares it serves, and what the workstation deduces from it. Screens,
// entries and actions are shown from `sert`, columns from `au_moins_revision`, never from a
// version number: the workstation meets instances older than itself for years.
#pragma once

#include "socle/json.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace config {
struct Configuration;
}

namespace capacites {

// What every instance served before it could say what it serves.
inline const QStringList FONCTIONS_HISTORIQUES = {QStringLiteral("seances"), QStringLiteral("emploi_du_temps"),
                                                  QStringLiteral("classes"), QStringLiteral("programmes"),
                                                  QStringLiteral("paie"),    QStringLiteral("notifications")};
// From this revision on, every row carries its school; from the next one, its school year.
inline constexpr int REVISION_ECOLE_SUR_CHAQUE_LIGNE = 20;
inline constexpr int REVISION_ANNEE_SUR_CHAQUE_LIGNE = 45;
// Lowest revision that serves the account's calendar feed (`/moi/agenda/`).
inline constexpr int REVISION_AGENDA = 45;

// Immutable once built.
struct Capacites {
    QString version_instance;  // empty: nothing read from the instance
    QString version_api = QStringLiteral("v1");
    QStringList versions_api = {QStringLiteral("v1")};
    int revision = 0;
    QSet<QString> fonctions = QSet<QString>(FONCTIONS_HISTORIQUES.begin(), FONCTIONS_HISTORIQUES.end());
    QStringList ressources;        // in the instance's order
    Json oauth2 = Json::object();  // as the instance sent it

    bool sert(const QString& fonction) const { return fonctions.contains(fonction); }
    bool au_moins_revision(int r) const { return revision >= r; }
    // A non-empty `autoriser` and a non-empty `jeton`.
    bool sert_oauth2() const;
    // The identifier `oauth2.clients[nom]` as text; "" when there is none.
    QString client_oauth2(const QString& nom = QStringLiteral("bureau")) const;

    bool operator==(const Capacites&) const = default;
};

// Reads the answer of /capacites/ (an object), every key with its fallback.
Capacites depuis_reponse(const Json& charge);
// What is assumed of an instance that cannot say: the historic functions, revision 0.
Capacites instance_ancienne();
// What the configuration remembers from the last online start.
Capacites depuis_configuration(const config::Configuration& configuration);

}  // namespace capacites
