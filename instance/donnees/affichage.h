// The display fields of a row, computed from its own fields: the name of what a reference
// points to (`classe_nom`), the label of a choice (`statut_libelle`), a person's full name
// (`nom_complet`), and a pupil's class of each year (`par_annee`). The instance serves them on
// every row, so that a list shows names without a second request.
#pragma once

#include "donnees/schema.h"
#include "socle/json.h"

#include <functional>
#include <string>

namespace instance {

// Finds the row of `ressource` whose key `cle` holds `valeur` (nullptr when there is none).
using Resolveur =
    std::function<const Json*(const std::string& ressource, const std::string& cle, const std::string& valeur)>;

namespace affichage {

// Sets every display field of the row (and `ecole`, `annee_scolaire` when the resource keeps
// them and the row has none yet, as null).
void completer(const Ressource& ressource, Json& ligne, const Resolveur& resoudre);

// The display keys of a resource: the body of a write never sets them.
bool est_affichage(const Ressource& ressource, std::string_view cle);

// The hours an absence takes (`heures`, served on every absence): a whole day 8, a half day 4,
// a late arrival none.
long long heures_d_absence(const Json& absence);

}  // namespace affichage

}  // namespace instance
