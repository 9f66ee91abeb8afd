// A school of another country, made on a demo instance through its own API with the
// demonstration account (never by writing the instance's base): a Senegalese school (`pays` « Sénégal », region SN)
// whose year runs from October to July in three terms, the first after the instance's today, so
// that a test walks it by moving the instance's clock forward. One level in two classes at
// different monthly fees and registration fees, every pupil enrolled for the year's first day, a
// teacher of two subjects in both, and marks of the first term in each class.
//
// A test computes its expectations from the API's rows; the constants below say what the fixture
// asked for.
#pragma once

#include "instance_demo.h"

#include <QDate>
#include <QString>

#include <map>
#include <vector>

namespace soutien {

struct EcoleSenegal {
    static constexpr const char* NOM_ECOLE = "École Les Fromagers — Thiès";
    static constexpr const char* SIGLE = "EFT";
    static constexpr const char* PAYS = "Sénégal";  // the school row's choice (region SN)
    static constexpr int MENSUALITE_A = 8000, MENSUALITE_B = 11000, FRAIS_INSCRIPTION = 10000;

    QDate debut, fin;  // the year: 1 October to 31 July
    QString ecole, annee, cycle, niveau;
    QString mathematiques, francais;
    std::vector<QString> trimestres;              // by rank; the first is the active one
    std::vector<std::pair<QDate, QDate>> bornes;  // each term's first and last day

    // « CE2 Thiès » at 8 000 a month (five pupils), « CE2 Mbour » at 11 000 (three pupils).
    QString classe_a, classe_b;
    std::map<QString, std::vector<QString>> eleves;  // class -> its pupils, in the order made
    std::map<QString, QString> inscriptions;         // pupil -> his enrolment of the year
};

// Makes that school on `instance` (once per instance: a second call gives the same ids).
// Throws Erreur when a write is refused.
const EcoleSenegal& creer_ecole_senegal(const InstanceDemo& instance);

}  // namespace soutien
