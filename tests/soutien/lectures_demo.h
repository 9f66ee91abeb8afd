// What the tests that check the screens' figures against the demo instance read back from it
// themselves: the role accounts, ids and whole numbers of the served rows, a resource's rows
// (all of them or a school's) and a school's years.
#pragma once

#include "api/client.h"
#include "reglages.h"
#include "socle/json.h"
#include "socle/valeurs.h"

#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

namespace soutien {

// The demo instance's role accounts, which share one password.
inline const QString COMPTABLE = QString::fromUtf8(MIREVO_COMPTABLE_IDENTIFIANT);
inline const QString VIE_SCOLAIRE = QString::fromUtf8(MIREVO_VIE_SCOLAIRE_IDENTIFIANT);
inline const QString MDP_ROLES = QString::fromUtf8(MIREVO_ROLES_MOT_DE_PASSE);

// An id as text, whether served as a number or a string; empty when null.
inline QString id(const Json& v) { return valeurs::texte_de(Json{{"v", v}}, "v"); }
// A whole number of a row, 0 when it has none.
inline long long n(const Json& ligne, const char* cle) { return valeurs::entier_ou(valeurs::champ(ligne, cle), 0); }

// Every row of a resource, one page of up to 1000; only a school's (the server filtering) when
// `ecole` is given.
inline std::vector<Json> toutes(api::client::ClientApi& client, const QString& ressource, const QString& ecole = {}) {
    api::client::Params params{{QStringLiteral("taille"), QStringLiteral("1000")}};
    if (!ecole.isEmpty()) params.emplace_back(QStringLiteral("ecole"), ecole);
    std::vector<Json> lignes;
    for (const Json& l : client.pages(QStringLiteral("/ressources/") + ressource + QLatin1Char('/'), params))
        lignes.push_back(l);
    return lignes;
}

// The rows of a resource whose `ecole` is the school, picked here from all of them.
inline std::vector<Json> de_l_ecole(api::client::ClientApi& client, const QString& ressource, const QString& ecole) {
    std::vector<Json> lignes;
    for (const Json& l : toutes(client, ressource))
        if (id(valeurs::champ(l, "ecole")) == ecole) lignes.push_back(l);
    return lignes;
}

// The family accounts that hold the child, as the API serves them.
inline std::vector<Json> familles_de(api::client::ClientApi& client, const QString& eleve) {
    std::vector<Json> sortie;
    for (const Json& p : toutes(client, QStringLiteral("parents"))) {
        const Json& enfants = valeurs::champ(p, "enfants");
        if (enfants.is_array() && std::find(enfants.begin(), enfants.end(), Json(json::utf8(eleve))) != enfants.end())
            sortie.push_back(p);
    }
    return sortie;
}

// The school's years: (open, closed); a year in preparation is neither.
inline std::pair<Json, Json> annees_de(api::client::ClientApi& client, const QString& ecole) {
    Json ouverte, close;
    for (const Json& a : de_l_ecole(client, QStringLiteral("annees-scolaires"), ecole))
        if (valeurs::texte_de(a, "etat") != QLatin1String("a_venir"))
            (valeurs::champ(a, "est_active") == true ? ouverte : close) = a;
    return {ouverte, close};
}

}  // namespace soutien
