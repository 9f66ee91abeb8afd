// What the fields of a pupil card are worth for one pupil, read from the mirror without the
// server, with the server's keys; and the school's active template of a document type. What the
// mirror does not hold stays empty rather than guessed. Writes nothing.
#pragma once

#include "socle/json.h"
#include "stockage/miroir.h"

#include <QString>

#include <utility>

namespace valeurs_modeles {

// A date value as dd/mm/yyyy: the first ten characters of its text read as an ISO date (extended,
// basic or week form); "" for anything else (an impossible day, a date already written 12/03/2014).
QString _date(const Json& valeur);

// The nine `ecole.` fields of a school row (null: nine empty texts), as an object of texts.
Json valeurs_ecole(const Json& ecole);
// The fifteen `eleve.` fields of a pupil row.
Json valeurs_eleve(const Json& eleve);

// The 28 values of a card for the pupil row (school, pupil, schooling, today's date on this
// computer's clock), and the identifier of the pupil's school ("" when none is known; given
// also when the school's row is not in the mirror).
std::pair<Json, QString> valeurs_carte(miroir::Miroir& miroir, const Json& eleve);

// The row of the school's active template for the document type that arrived first in the
// mirror; null when there is none or the school is empty.
Json modele_actif(miroir::Miroir& miroir, const QString& ecole, const QString& type_document);

}  // namespace valeurs_modeles
