// What the chart factories of the toolkit share beyond the header.
#pragma once

#include <QString>
#include <QStringList>

class QBarCategoryAxis;
class QValueAxis;

namespace theme {
struct Theme;
}

namespace graphiques {

// The category axis of a lying chart over `libelles` (drawing order, bottom up): the labels cut
// to be read on the left, the full ones kept in the property "couches" for the view's fitting.
QBarCategoryAxis* _axe_couche(const QStringList& libelles, const theme::Theme& t);
// Titles a scaled value axis "en millions" or "en milliers" followed by the unit; nothing without
// suffix.
void _titrer_echelle(QValueAxis* axe, const QString& suffixe, const QString& unite, const theme::Theme& t);

}  // namespace graphiques
