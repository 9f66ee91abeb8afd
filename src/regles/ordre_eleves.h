// The order of a class's pupils wherever the workstation or the demo instance lists them: by
// surname, then by first name, under the French collation (case and accents weigh only between
// names otherwise equal: "Diallo" before "Doumbia", "Élodie" beside "Elodie").
#pragma once

#include "socle/json.h"

#include <QString>

#include <vector>

namespace ordre_eleves {

// Negative, zero or positive as pupil a comes before, with or after pupil b. A pupil known by
// his full name only (surname and first name both empty) is ranked by that name as a surname.
int comparer(const QString& nom_a, const QString& prenom_a, const QString& nom_b, const QString& prenom_b);
// The same on rows carrying `nom` and `prenom` (else `nom_complet`); homonyms by their
// `matricule` (digits as numbers), then by their `id`.
int comparer(const Json& a, const Json& b);
// Whether row a comes before row b.
bool avant(const Json& a, const Json& b);
// Rows sorted in that order; equal ones keep their order.
void trier(std::vector<Json>& eleves);

}  // namespace ordre_eleves
