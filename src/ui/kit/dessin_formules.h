// The workstation's own formula renderer: the box tree of a formula (regles/formules) laid out on
// the metrics of DejaVu Sans, TeX-like (scripts shrunk by 0.7 per level, fractions on the axis,
// radicals and stretched delimiters as paths, limits below and above big operators), painted with
// QPainter into a transparent image of exactly the measured box, encoded as PNG. Drawings are
// memoised process-wide (512 entries, least recently used dropped); window thread only.
#pragma once

#include "regles/formules/formules.h"

#include <QByteArray>
#include <QPainterPath>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace dessin_formules {

// One placed box. Lengths in points; the origin is the left end of the baseline, `x` and `y` the
// origin's offset from the parent's origin (`y` downwards). The children follow the tree's
// children in order; `trace` holds what the box paints itself (glyphs, bars, radicals, delimiters,
// accents), filled, in the box's own coordinates.
struct Boite {
    formules::Noeud::Genre genre = formules::Noeud::Genre::Liste;
    double largeur = 0.0;
    double hauteur = 0.0;     // above the baseline
    double profondeur = 0.0;  // below the baseline
    double x = 0.0;
    double y = 0.0;
    QPainterPath trace;
    std::vector<Boite> enfants;
};

// Whether the renderer can be used: it is part of the workstation, but draws only on the window
// thread of a GUI application (elsewhere `placer` and `png` give no value).
bool disponible();

// The layout of a formula as found by `preparer` (untranslated) at `taille` points (× 1.2 for a
// block), or no value when it cannot be drawn or its box is empty.
std::optional<Boite> placer(const QString& latex, double taille = 13.0, bool bloc = false);

// The PNG of a formula in `couleur` ("#RRGGBB"), `taille` points, at `dpi`, on a transparent
// background; no value when it cannot be drawn. Memoised.
std::optional<QByteArray> png(const QString& latex, const QString& couleur, double taille = 13.0, double dpi = 96.0,
                              bool bloc = false);

// How many drawings `png` has made since the process started (memo hits draw nothing).
std::size_t dessins_effectues();

}  // namespace dessin_formules
