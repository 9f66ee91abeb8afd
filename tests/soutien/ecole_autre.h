// A school set up unlike the demo's, made on a demo instance through its own API with the
// demonstration account (never by writing the instance's base): a third school whose year runs
// from January to December (« 2026 »), a cycle marked on 100 with a default formula of its own
// (25 % continuous assessment, 75 % exams), a level with coefficients 4, 1 and 0, a level with
// streams whose stream rows differ from its rows without stream, and classes whose marks give
// equal averages, an absent pupil and a subject without a mark; beside them, a class with a
// monthly fee of 15 000 and enrolment fees of 5 000 and a few pupils enrolled.
//
// A test computes its expectations from the API's rows (`matieres-niveau`, `evaluations`,
// `notes`, `classes`, `formules-moyenne`); the constants below say what the fixture asked for.
#pragma once

#include "instance_demo.h"

#include <QString>

#include <map>
#include <vector>

namespace soutien {

struct EcoleAutre {
    // What the fixture asks for.
    static constexpr const char* NOM_ECOLE = "École Les Rôniers — Kalaban";
    static constexpr const char* SIGLE = "ERK";
    static constexpr const char* ANNEE = "2026";
    static constexpr const char* DEBUT = "2026-01-01";
    static constexpr const char* FIN = "2026-12-31";
    static constexpr int BAREME_CYCLE = 100;
    static constexpr int POIDS_CC = 25, POIDS_EPREUVE = 75;  // the cycle's default formula
    static constexpr int MENSUALITE = 15000, FRAIS_INSCRIPTION = 5000;

    QString ecole, annee, cycle;
    QString formule_2575;                  // the cycle's default: blocs 25/75
    QString formule_simple;                // plain mean, named on the class with streams
    QString niveau_coefficients;           // Mathématiques 4, Français 1, EPS 0
    QString niveau_filieres;               // stream rows and rows without stream that differ
    QString filiere, autre_filiere;        // the class's stream; another stream of the cycle
    QString mathematiques, francais, eps;  // the demo's subjects (codes MATH, FR, EPS)
    QString enseignant;
    std::vector<QString> periodes;  // by rank: three terms; the last one is the active one
    QString periode;                // the term marked (the active one)

    // On 100 (no `note_sur` sent), the cycle's formula (none sent): six pupils.
    QString classe_100;
    // On 20, level with streams, stream `filiere`, plain mean; an evaluation on 40: five pupils.
    QString classe_20;
    // The fees' class (level with coefficients, on 100): three pupils, no mark.
    QString classe_frais;

    std::map<QString, std::vector<QString>> eleves;       // class -> its pupils, in the order made
    std::map<QString, QString> inscriptions;              // pupil -> his enrolment of the year
    std::map<QString, std::vector<QString>> evaluations;  // class -> its evaluations of `periode`

    // Named pupils of the cases: no French mark (class on 100); absent from one evaluation (class
    // on 100, the Mathematics exam); two with equal averages in each marked class; a card of the
    // class on 20 whose lines average x,xx5.
    QString sans_francais, absent, egal_1, egal_2, egal_20_1, egal_20_2, demi;
};

// Makes that school on `instance` (once per instance: a second call gives the same ids).
// Throws Erreur when a write is refused.
const EcoleAutre& creer_ecole_autre(const InstanceDemo& instance);

}  // namespace soutien
