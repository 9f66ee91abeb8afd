/*
 * Converts between degrees and world pixels by way of fractions of the world's side, 0 at its west
 * and north edges and 1 at its east and south ones.
 */
#include "regles/mercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace carte {

namespace {

// The latitude at which the square world of Web Mercator ends.
constexpr double LAT_LIMITE = 85.05112878;

double cote(int zoom) {
    return TUILE * std::ldexp(1.0, zoom);
}

} // namespace

QPointF vers_pixels(double lat, double lon, int zoom) {
    const double pi = std::numbers::pi;
    const double phi = std::clamp(lat, -LAT_LIMITE, LAT_LIMITE) * pi / 180.0;
    const double x = (lon + 180.0) / 360.0;
    const double y = (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / pi) / 2.0;
    // Latitude 0 and longitude 0 give fractions of 0.5, so (256, 256) at zoom 1, where the side is
    // 512.
    return {x * cote(zoom), y * cote(zoom)};
}

QPointF vers_degres(QPointF pixels, int zoom) {
    const double pi = std::numbers::pi;
    const double x = pixels.x() / cote(zoom);
    const double y = pixels.y() / cote(zoom);
    const double lon = x * 360.0 - 180.0;
    const double lat = std::atan(std::sinh(pi * (1.0 - 2.0 * y))) * 180.0 / pi;
    return {lon, lat};
}

} // namespace carte
