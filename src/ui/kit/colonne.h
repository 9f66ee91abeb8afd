// The centred column of the screens that ask one thing at a time (attaching the workstation,
// signing in, the unlock code, the first download): a form's width, in the middle of the screen,
// slightly above the vertical centre.
#pragma once

#include <QVBoxLayout>
#include <QWidget>

namespace colonne {

// Fixed width of the column.
inline constexpr int LARGEUR = 380;

// Lays `parent` out as one column of width LARGEUR, centred horizontally, the free height shared
// four parts above to five below, and returns the column's inner layout (no margins, spacing
// `espacement`, items gathered at the top) for the caller to fill. `parent` must exist and have
// no layout yet: otherwise throws Erreur and changes nothing.
QVBoxLayout* colonne_centree(QWidget* parent, int espacement = 12);

}  // namespace colonne
