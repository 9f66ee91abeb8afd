// Two schools set up beside the demo's, made on a demo instance through its own API with the
// demonstration account (never by writing the instance's base), as offices of Niger and Guinea
// run them: « CES Dan Kassawa — Niamey », whose `pays` is « Niger », and « Groupe scolaire
// Kaloum — Conakry », whose `pays` is « Guinée » (the school form's names), each with one cycle
// of the demo, a year from October to July (« 2026-2027 ») and one class, no pupil: the tests of
// names, numbers and hours write their own pupils there.
#pragma once

#include "instance_demo.h"

#include <QString>

namespace soutien {

struct EcoleDuPays {
    QString nom, pays, ville, classe_nom;
    QString ecole, annee, cycle, niveau, classe;  // `classe` is the class's id
};

struct EcolesDuSahel {
    static constexpr const char* NIAMEY = "CES Dan Kassawa — Niamey";
    static constexpr const char* CONAKRY = "Groupe scolaire Kaloum — Conakry";
    static constexpr const char* ANNEE = "2026-2027";
    static constexpr const char* DEBUT = "2026-10-01";
    static constexpr const char* FIN = "2027-07-31";

    EcoleDuPays niamey, conakry;
};

// The two schools, made once per instance.
const EcolesDuSahel& creer_ecoles_du_sahel(const InstanceDemo& instance);

class FabriqueEcole;
// One school of a country made as these are (one cycle of the demo, the year « 2026-2027 », one
// class), for the fixtures of other countries' schools.
EcoleDuPays creer_ecole_du_pays(const InstanceDemo& instance, const FabriqueEcole& f, const char* nom,
                                const char* sigle, const char* ville, const char* pays, const char* classe);

}  // namespace soutien
