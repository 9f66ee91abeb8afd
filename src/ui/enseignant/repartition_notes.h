// The distribution of one evaluation's marks: ten classes of equal width over its own scale,
// drawn by the chart toolkit's histogram.
#pragma once

#include "regles/series.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace repartition_notes {

// The marks (texts, "," read as ".", trimmed) of one evaluation in ten classes over 0 to the
// scale (20 when zero, negative or not finite). Empty or unreadable marks and marks outside 0 to
// the scale are not counted; a mark equal to the scale falls in the last class. One bar series,
// named "Élèves"; labels such as « 0–2 », « 18–20 », « 1,25–2,5 ».
series::Donnees histogramme_d_une_evaluation(const QStringList& valeurs, double bareme);

// A bound written without decimals when whole, else shortly with a decimal comma.
QString borne(double valeur);

}  // namespace repartition_notes
