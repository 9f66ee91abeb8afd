// The chart of the distribution of one evaluation's marks (counted by
// `series::histogramme_d_une_evaluation`): touching bars over the classes.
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

// One bar per (class, count) in order, bars touching, titled `titre`, colours of the theme (the
// current one when none). The axis keeps only the low bounds of the classes; the tooltips keep
// the whole class.
Toile* histogramme(const std::vector<std::pair<QString, double>>& serie, const QString& titre,
                   const theme::Theme* theme = nullptr, const QString& unite = {},
                   const QString& ton = QStringLiteral("accent"));

}  // namespace repartition_notes
