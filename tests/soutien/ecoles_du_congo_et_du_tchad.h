// Three schools set up beside the demo's, made on a demo instance through its own API with the
// demonstration account: « Complexe scolaire Mont Amba — Kinshasa » (`pays` « RD Congo »), whose
// register writes a person as surname, post-name and given name, « Lycée Al-Nour — N'Djamena »
// (« Tchad »), whose register writes the pilgrims' titles, and « École Les Rôniers — Lomé »
// (« Togo »), whose families' numbers end as Kinshasa's do. Each has one cycle of the demo, a year
// from October to July (« 2026-2027 ») and one class, no pupil.
#pragma once

#include "ecoles_du_sahel.h"

namespace soutien {

struct EcolesDuCongoEtDuTchad {
    static constexpr const char* KINSHASA = "Complexe scolaire Mont Amba — Kinshasa";
    static constexpr const char* NDJAMENA = "Lycée Al-Nour — N'Djamena";
    static constexpr const char* LOME = "École Les Rôniers — Lomé";

    EcoleDuPays kinshasa, ndjamena, lome;
};

// The three schools, made once per instance.
const EcolesDuCongoEtDuTchad& creer_ecoles_du_congo_et_du_tchad(const InstanceDemo& instance);

}  // namespace soutien
