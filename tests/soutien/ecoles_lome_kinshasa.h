// Two schools of a group set up beside the demo's, through the instance's own API with the
// demonstration account, unlike the demo: « Collège Agbodrafo — Lomé » (Togo) and « Complexe
// Lisanga — Kinshasa » (RD Congo), each with an October–July year 2025-2026 closed with debts and
// an open 2026-2027, a fee of its own in each class and each year. Their pupils:
// - Afi, in Lomé's 2025-2026 only, owing on it (no enrolment of the open year);
// - Kossi, in Lomé's 2025-2026, owing on it, passed on to Lomé's 2026-2027;
// - Edem, in Kinshasa's 2025-2026, owing on it, passed on to Kinshasa's 2026-2027, then moved to
//   Lomé's 2026-2027 class today;
// - Mbuyi, in Kinshasa's 2026-2027 from its first day.
#pragma once

#include "instance_demo.h"

#include <QString>

namespace soutien {

struct EcoleDuGroupe {
    QString ecole, sigle, nom;
    QString annee_close, classe_close;  // 2025-2026, closed
    QString annee, classe;              // 2026-2027, open
};

struct EcolesLomeKinshasa {
    static constexpr const char* LOME = "Collège Agbodrafo — Lomé";
    static constexpr const char* KINSHASA = "Complexe Lisanga — Kinshasa";
    static constexpr const char* CLOSE = "2025-2026";
    static constexpr const char* OUVERTE = "2026-2027";

    EcoleDuGroupe lome, kinshasa;
    QString afi, kossi, edem, mbuyi;  // the pupils' ids
};

// The two schools and their pupils, made once per instance.
const EcolesLomeKinshasa& creer_ecoles_lome_kinshasa(const InstanceDemo& instance);

}  // namespace soutien
