// A school of Senegal set up beside the demo's, made on a demo instance through its own API with
// the demonstration account (never by writing the instance's base): « Lycée de la Médina —
// Dakar », whose `pays` is « Sénégal » (the school form's name for SN), one cycle of the demo, a
// year from October to July (« 2026-2027 ») and one class of sixth form, no pupil: the tests of
// families write their own pupils there as a Senegal school writes them.
#pragma once

#include "instance_demo.h"

#include <QString>

namespace soutien {

struct EcoleDakar {
    static constexpr const char* NOM_ECOLE = "Lycée de la Médina — Dakar";
    static constexpr const char* SIGLE = "LMD";
    static constexpr const char* PAYS = "Sénégal";
    static constexpr const char* ANNEE = "2026-2027";
    static constexpr const char* DEBUT = "2026-10-01";
    static constexpr const char* FIN = "2027-07-31";
    static constexpr const char* CLASSE = "6e Médina";

    QString ecole, annee, cycle, niveau, classe;  // `classe` is the class's id
};

// The school, made once per instance.
const EcoleDakar& creer_ecole_dakar(const InstanceDemo& instance);

}  // namespace soutien
