// A group of four schools set up beside the demo's through its own API with the demonstration
// account (never by writing the instance's base): « Collège Lumière — Lomé » in Togo, « Lycée
// Chari — N'Djamena » in Chad, « Complexe scolaire Gombe — Kinshasa » and « Institut Kipushi —
// Lubumbashi » in the RD Congo, each with one cycle of the demo, a year from October to July (the
// one that begins next October, or this one when it has begun) with three terms, and one class of
// its own monthly fee and registration fee; no pupil: the tests write their own. The schools of
// the group share the demonstration account, which may act in each.
#pragma once

#include "instance_demo.h"

#include <QDate>
#include <QString>

#include <vector>

namespace soutien {

struct EcoleDuGroupe {
    QString nom, pays, ville, classe_nom;
    QString ecole, annee, classe;  // ids
    long long mensualite = 0, frais = 0;
};

struct EcolesDeQuatrePays {
    QDate debut, fin;                   // the year's first and last days
    QString libelle;                    // « 2027-2028 »
    std::vector<EcoleDuGroupe> ecoles;  // Lomé, N'Djamena, Kinshasa, Lubumbashi
};

// The four schools on `instance`, their year beginning on the first 1 October after `aujourdhui`
// (that day itself when it is one). Throws Erreur when a write is refused.
EcolesDeQuatrePays creer_ecoles_de_quatre_pays(const InstanceDemo& instance, const QDate& aujourdhui);

}  // namespace soutien
