// What a map shows of attendance, from the rows of the mirror: the enclosure of a school (its
// point, its presence radius, its name) and the check-in points of teaching sessions with the
// tracks from each opening to its closing, in the tone that says whether a check-in fell inside
// the enclosure. Pure functions: no GUI, no input or output. The server decides whether a
// check-in counts; this only shows where it fell.
#pragma once

#include "socle/json.h"
#include "stockage/geo.h"

#include <QHash>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace carte {

using Enceinte = geo::Enceinte;

// A coordinate of a row: a number, or none for a key absent, null, empty text or a text that
// does not read as a number.
std::optional<double> _flottant(const Json& valeur);

// The enclosure of a school's row; none without a row or a readable latitude and longitude (0
// is a position). A radius absent, null or 0 is 100 m; a fractional one is cut to its whole metres.
std::optional<Enceinte> enceinte_de(const Json& ecole);

// One point to paint: the session row it belongs to, where, its tone (`ok` inside the
// enclosure, `erreur` outside, `alerte` without an enclosure), hollow for a closing, its tooltip.
struct Pointage {
    QString identifiant;
    double lat;
    double lon;
    QString ton;
    bool creux;
    QString infobulle;
    bool operator==(const Pointage&) const = default;
};

// The track of a session: its identifier, the opening position, the closing position.
struct Piste {
    QString identifiant;
    std::pair<double, double> depart;
    std::pair<double, double> arrivee;
    bool operator==(const Piste&) const = default;
};

// The points (row order, the opening before the closing) and the tracks (row order) of the
// session rows, each measured against the enclosure `enceintes` gives for the text of its `id`
// (no entry: no enclosure).
std::pair<std::vector<Pointage>, std::vector<Piste>>
pointages(const std::vector<Json>& lignes, const QHash<QString, std::optional<Enceinte>>& enceintes);

}  // namespace carte
