// Who is signed in: the account read from the instance's /moi/, the server first, the read cache
// when the server does not answer. A refusal of the server is never hidden behind the cache: a
// person must not go on working on rights that were taken away.
#pragma once

#include "json.h"
#include "menu.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace api::client {
class ClientApi;
}
namespace cache {
class Cache;
}

namespace api::enseignant {

// One school of the account's scope.
struct Ecole {
    QString id{};
    QString nom{};
    static Ecole depuis(const Json& source);
    bool operator==(const Ecole&) const = default;
};

// One menu section the server grants.
using Section = menu::Rubrique;

// The signed-in account, as /moi/ describes it.
struct Compte {
    // The sections every account has, which are not work screens.
    static inline const QStringList SECTIONS_UNIVERSELLES = {QStringLiteral("accueil"), QStringLiteral("profil"),
                                                             QStringLiteral("notifications")};

    QString nom_complet{};
    QString identifiant{};
    QString role{};
    bool est_enseignant = false;
    QList<Ecole> ecoles{};
    bool choix_ecole = false;
    bool acces_total = false;
    QList<Section> navigation{};
    // No value: the instance did not send the rights; an empty set: it sent none.
    std::optional<QSet<QString>> droits{};

    // From the decoded answer. Throws ValeurRefusee on a truthy answer that is not an object, a
    // truthy "utilisateur" that is not one, or "ecoles"/"navigation" holding true or a number.
    static Compte depuis(const Json& charge);

    QStringList noms_ecoles() const;
    bool a_un_ecran_de_travail() const;
    bool a_la_section(const QString& code) const;
    std::optional<Ecole> ecole_unique() const;
};

// Where an answer came from: the server, or the read cache (with the age of the stored answer).
struct Provenance {
    bool en_ligne = true;
    double horodatage = 0.0;  // of the stored answer, seconds since the epoch
};

// /moi/ from the server, else from the read cache. HorsLigne without answer and nothing stored
// (or no cache); ErreurApi when the server refuses.
std::pair<Compte, Provenance> qui_suis_je(api::client::ClientApi& client, cache::Cache* cache = nullptr);

}  // namespace api::enseignant
