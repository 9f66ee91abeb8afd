#pragma once
// Lists written by another program as JSON, and the rows a parsed list gives (JSON and YAML alike).

#include <QByteArray>
#include <QList>

#include "regles/tableur/tableur.h"
#include "socle/json.h"

namespace tableur {

// ---- JSON and YAML lists ----

// The deepest nesting of lists and maps a JSON or YAML list may hold; one level more is damage.
inline constexpr int IMBRICATION_MAX = 64;
// The rows of a parsed list: a list of lists row by row; a list of maps as a header row of every
// key met (in the order met) then one row per map; a map by its first value that is a list.
// Dates and date-times of a YAML list arrive as binary values of subtype 1 and 2 holding their ISO
// text (JSON never makes binary values).
QList<Rangee> _depuis_objets(const Json& donnees);
// A JSON list read through a parser that counts nesting: « Le fichier JSON est mal formé (ligne
// N). » for a text that is no JSON or nests deeper than IMBRICATION_MAX.
QList<Rangee> _lire_json(const QByteArray& octets);

}  // namespace tableur
