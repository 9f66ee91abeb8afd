// A school whose year runs from September to July in two semesters, made on a demo instance
// through its own API with the demonstration account (never by writing the instance's base): a
// cycle marked on 40 with three levels, the last two with two streams (sciences and letters), a
// year « 2026-2027 » and its classes: two classes of the first level, a class of each stream of
// the second, a class of the sciences stream of the third (the cycle's last level). Every pupil
// is enrolled with his class; the first semester is the active one and holds marks in every
// class. The school has one year: a test that needs the next one makes it.
//
// A test computes its expectations from the API's rows; the constants below say what the fixture
// asked for.
#pragma once

#include "instance_demo.h"

#include <QString>

#include <map>
#include <vector>

namespace soutien {

struct EcoleSeptembre {
    static constexpr const char* NOM_ECOLE = "Collège Les Baobabs — Ségou";
    static constexpr const char* SIGLE = "CBS";
    static constexpr const char* ANNEE = "2026-2027";
    static constexpr const char* DEBUT = "2026-09-01";
    static constexpr const char* FIN = "2027-07-31";
    static constexpr int BAREME_CYCLE = 40;

    QString ecole, annee, cycle;
    QString formule;                       // the cycle's default: the plain mean
    QString sciences, lettres;             // the cycle's two streams
    QString niveau_1, niveau_2, niveau_3;  // in the cycle's order; the last two have streams
    QString mathematiques, francais;       // the demo's subjects (codes MATH, FR)
    std::vector<QString> semestres;        // by rank; the first is the active one

    // The classes of 2026-2027: two of the first level, the second level's sciences and letters
    // classes, the third level's sciences class.
    QString classe_1a, classe_1b, classe_2s, classe_2l, classe_3s;

    std::map<QString, std::vector<QString>> eleves;  // class -> its pupils, in the order made
    std::map<QString, QString> inscriptions;         // pupil -> his enrolment of the year
    // A pupil of the first level's class A without any mark.
    QString sans_note;
};

// Makes that school on `instance` (once per instance: a second call gives the same ids).
// Throws Erreur when a write is refused.
const EcoleSeptembre& creer_ecole_septembre(const InstanceDemo& instance);

}  // namespace soutien
