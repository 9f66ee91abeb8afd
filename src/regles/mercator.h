// The map arithmetic the map widget stands on: the courtyard zoom, and the Web Mercator
// projection between degrees and the pixels of the whole world at a zoom (256 pixels a side at
// zoom 0, twice as many at each step).
#pragma once

#include <QPointF>

namespace carte {

// The zoom at which a courtyard is seen.
inline constexpr int ZOOM_COUR = 17;
inline constexpr int ZOOM_MIN = 1;
inline constexpr int ZOOM_MAX = 19;
inline constexpr double TUILE = 256.0;

// The position (x from the antimeridian, y from the north edge) of a point in the world's
// pixels at `zoom`; latitudes beyond the projection's limit are held to it.
QPointF vers_pixels(double lat, double lon, int zoom);
// The degrees (x: longitude, y: latitude) of a point of the world's pixels at `zoom`.
QPointF vers_degres(QPointF pixels, int zoom);

} // namespace carte
