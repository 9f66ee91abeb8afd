// One summary row per pupil: the marks and the absences, served one row per mark or per missed
// half-day, folded so that a pupil occupies a single row (class, number of marks, weighted mean
// on 20, absences). Plain functions over the mirror's rows, which they never change.
#pragma once

#include "socle/json.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

#include "catalogue/ressources.h"

namespace regroupement {

// The per-pupil columns by resource name, in display order; the resources named here are the
// ones a list screen can show one row per pupil.
const QHash<QString, ressources::Paires>& COLONNES();

// One row per pupil who has a mark in an evaluation of `periode` (every period when empty),
// sorted by class then name (plain code order, stable). The mean is on 20: each mark brought to
// 20 by its evaluation's scale and weighted by its coefficient (0 or none weighs 1).
std::vector<Json> releve_par_eleve(const std::vector<Json>& notes, const std::vector<Json>& evaluations,
                                   const std::vector<Json>& eleves, const QString& periode = {});

// One row per pupil who has an absence or a late arrival, the most absent first, then by name.
std::vector<Json> absences_par_eleve(const std::vector<Json>& absences, const std::vector<Json>& eleves = {});

namespace interne {
// A value read as a real number: a number as it is, a text in decimal notation with a point
// (blanks around allowed); none otherwise.
std::optional<double> nombre(const Json& valeur);
// Fixed notation with `decimales` digits and a decimal comma; "—" for none.
QString format(std::optional<double> nombre, int decimales = 2);
}  // namespace interne

}  // namespace regroupement
