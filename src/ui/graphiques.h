// The chart toolkit's first pieces: a plain bar chart of (label, value) pairs in the theme's
// colours, and the long form of an amount.
#pragma once

#include <QString>

#include <utility>
#include <vector>

class QWidget;

namespace theme {
struct Theme;
}

namespace graphiques {

// The standard height of a chart, in pixels.
inline constexpr int HAUTEUR = 240;

using Serie = std::vector<std::pair<QString, double>>;

// A bar chart, one bar per pair in order, titled `titre`, `hauteur` pixels high, drawn with the
// theme's tone `ton` (a token name such as "accent", "ok", "alerte") in the current theme when
// `theme` is none. `unite` follows each value in the tooltips.
QWidget* barres(const Serie& serie, const QString& titre, const theme::Theme* theme = nullptr, int hauteur = HAUTEUR,
                const QString& unite = {}, double largeur = 0.7, const QString& ton = QStringLiteral("accent"));

// A whole amount as digits grouped by three with a narrow no-break space (U+202F); an amount with
// a fraction with two decimals after a decimal comma.
QString montant_long(double valeur);

}  // namespace graphiques
