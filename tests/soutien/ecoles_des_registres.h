// Three schools set up beside the demo's, made on a demo instance through its own API with the
// demonstration account, as offices whose registers write the surname first and the married
// names after the given names run them: « Groupe scolaire Les Flamboyants — Abidjan » (`pays`
// « Côte d'Ivoire »), « Collège La Réussite — Douala » (« Cameroun ») and « CEG Les Cocotiers —
// Parakou » (« Bénin »), each with one cycle of the demo, a year from October to July
// (« 2026-2027 ») and one class, no pupil: the tests of names and numbers write their own there.
#pragma once

#include "ecoles_du_sahel.h"

namespace soutien {

struct EcolesDesRegistres {
    static constexpr const char* ABIDJAN = "Groupe scolaire Les Flamboyants — Abidjan";
    static constexpr const char* DOUALA = "Collège La Réussite — Douala";
    static constexpr const char* PARAKOU = "CEG Les Cocotiers — Parakou";

    EcoleDuPays abidjan, douala, parakou;
};

// The three schools, made once per instance.
const EcolesDesRegistres& creer_ecoles_des_registres(const InstanceDemo& instance);

}  // namespace soutien
