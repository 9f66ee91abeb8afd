// Beside the school set up unlike the demo's (`ecole_autre`), made the same way through the API
// with the demonstration account: a primary cycle whose classes have one teacher each
// (`enseignant_unique`), a level of three subjects (Mathématiques, Français, EPS, coefficients
// 2, 3 and 1), a class held by a master assigned without a subject (three pupils), a second
// class whose one teacher is assigned one subject only, and the master's own account (the
// teaching right, the school only).
#pragma once

#include "ecole_autre.h"
#include "instance_demo.h"

#include <QString>

#include <vector>

namespace soutien {

struct EcoleUnMaitre {
    static constexpr const char* IDENTIFIANT = "maitre-ce2";
    static constexpr const char* MOT_DE_PASSE = "maitre-mirevo";
    static constexpr const char* NOM_MAITRE = "Aïssata Konaté";
    static constexpr const char* NOM_SECOND = "Souleymane Ouédraogo";

    const EcoleAutre* ecole = nullptr;  // the school it stands in, with its year and terms
    QString cycle, niveau;
    QString classe;          // held by `maitre`, assigned without a subject
    QString classe_seconde;  // held by `second`, assigned Mathématiques only
    QString maitre, second;
    std::vector<QString> eleves;  // of `classe`, in the order made
};

// Makes it on `instance` (once per instance: a second call gives the same ids), the shared school
// made first when it is not yet. Throws Erreur when a write is refused.
const EcoleUnMaitre& creer_ecole_un_maitre(const InstanceDemo& instance);

}  // namespace soutien
