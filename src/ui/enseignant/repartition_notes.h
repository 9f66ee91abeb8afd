// The distribution of one evaluation's marks: ten classes of equal width over its own scale, and
// the chart that draws them as touching bars.
#pragma once

#include "regles/series.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QChartView;

namespace theme {
struct Theme;
}

namespace repartition_notes {

// The chart view a distribution is drawn in.
using Toile = QChartView;

// The marks (texts, "," read as ".", trimmed) of one evaluation in ten classes over 0 to the
// scale (20 when zero, negative or not finite). Empty or unreadable marks and marks outside 0 to
// the scale are not counted; a mark equal to the scale falls in the last class. One bar series,
// named "Élèves"; labels such as « 0–2 », « 18–20 », « 1,25–2,5 ».
series::Donnees histogramme_d_une_evaluation(const QStringList& valeurs, double bareme);

// A bound written without decimals when whole, else shortly with a decimal comma.
QString borne(double valeur);

// One bar per (class, count) in order, bars touching, titled `titre`, colours of the theme (the
// current one when none). The axis keeps only the low bounds of the classes; the tooltips keep
// the whole class.
Toile* histogramme(const std::vector<std::pair<QString, double>>& serie, const QString& titre,
                   const theme::Theme* theme = nullptr, const QString& unite = {},
                   const QString& ton = QStringLiteral("accent"));

}  // namespace repartition_notes
