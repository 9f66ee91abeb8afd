// The school a row of the mirror belongs to: its own (`ecole`, or `ecole_id` as some lists carry
// it), else that of the class it names (an enrolment, say). Empty when neither says.
#pragma once

#include "socle/json.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"

#include <QString>

namespace ressource {

inline QString ecole_de_la_ligne(miroir::Miroir& miroir, const Json& ligne) {
    const auto propre = [](const Json& l) {
        const QString e = valeurs::texte_de(l, "ecole");
        return e.isEmpty() ? valeurs::texte_de(l, "ecole_id") : e;
    };
    const QString ecole = propre(ligne);
    if (!ecole.isEmpty() || valeurs::vide(valeurs::champ(ligne, "classe"))) return ecole;
    const std::optional<Json> classe =
        miroir.lire(QStringLiteral("classes"), valeurs::texte(valeurs::champ(ligne, "classe")));
    return classe ? propre(*classe) : QString();
}

}  // namespace ressource
