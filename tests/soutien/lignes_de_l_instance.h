// The rows a running instance holds, read as its own account reads them.
#pragma once

#include "socle/json.h"
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"

#include <QString>

#include <vector>

namespace soutien {

// Every row of a resource on the server, page after page, as the instance's account reads them.
inline std::vector<Json> toutes_les_lignes(const InstanceDemo& instance, const QString& ressource) {
    const QString jeton = instance.jeton();
    std::vector<Json> r;
    QString chemin = QStringLiteral("/ressources/") + ressource + QStringLiteral("/?taille=1000");
    while (!chemin.isEmpty()) {
        const Json page = instance.appeler(QStringLiteral("GET"), chemin, nullptr, jeton).json;
        chemin.clear();
        if (!page.is_object() || !page.contains("results")) break;
        for (const Json& l : page["results"]) r.push_back(l);
        const QString suivante = valeurs::texte_ou_vide(page, "next");
        if (const qsizetype ou = suivante.indexOf(QStringLiteral("/api/v1/")); ou >= 0) chemin = suivante.mid(ou + 7);
    }
    return r;
}

// An enrolment not cancelled of the first class of a year not closed, as `jeton` reads the classes
// (empty when none).
inline QString inscription_d_une_classe_ouverte(const InstanceDemo& instance, const QString& jeton) {
    const Json classe = classe_ouverte(instance, jeton);
    QString inscription;
    for (const Json& i : toutes_les_lignes(instance, QStringLiteral("inscriptions")))
        if (valeurs::texte_ou_vide(i, "classe") == valeurs::texte_ou_vide(classe, "id") &&
            valeurs::texte_ou_vide(i, "statut") != QLatin1String("annulee"))
            inscription = valeurs::texte_ou_vide(i, "id");
    return inscription;
}

}  // namespace soutien
