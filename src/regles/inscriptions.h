// One enrolment per pupil and school year: the enrolment that a new or changed one would double,
// and the sentence that refuses it. The demo instance refuses with it, and the workstation's form
// says it before anything is sent, from the mirror, offline as well.
#pragma once

#include "socle/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace inscriptions {

// The complaint written under the pupil field of a refused enrolment.
extern const QString DEJA_INSCRIT_CHAMP;

// Whether an enrolment holds its pupil's place in its year: every one but a cancelled one and one
// he left for another school of the group (his place is then the new school's enrolment).
bool tient_sa_place(const Json& inscription);

// The enrolment among `autres` that `inscription` (its pupil, year, status and identifier) would
// double: another one, of the same pupil and the same year, that holds its place. None when
// `inscription` holds none itself, or names no pupil or no year. Identifiers are compared by
// their text (12 and "12" alike).
std::optional<Json> doublee(const Json& inscription, const std::vector<Json>& autres);

// "Awa Diallo est déjà inscrit(e) en 2026-2027, en 5e année A.": the pupil's name, the year's
// label and the class's name; a missing year or class leaves its part out.
QString deja_inscrit(const QString& eleve, const QString& annee, const QString& classe);

}  // namespace inscriptions
