// The centred column of the short screens (unlock code, sign-in).
#pragma once

#include <QVBoxLayout>
#include <QWidget>

namespace colonne {

// Fixed width of the column.
inline constexpr int LARGEUR = 380;

// Lays `parent` out as one column of width LARGEUR, centred horizontally and just above the
// vertical centre, and returns the column's inner layout (no margins, spacing `espacement`,
// items aligned to the top) for the caller to fill.
QVBoxLayout* colonne_centree(QWidget* parent, int espacement = 12);

}  // namespace colonne
