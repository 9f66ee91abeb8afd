/*
 * Converts between degrees, tile coordinates and frame pixels, and names the tiles a map needs.
 * en_tuiles and en_degres are the two directions of the projection on which the rest stands. A
 * view keeps its centre in degrees; moving it goes through tile units and back to degrees. tuiles
 * lists what covers the frame, source finds the native tile behind one that is too deep, and
 * adresse_tuile and chemin_tuile give its address and its file.
 */
#include "regles/terrain/mercator.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace carte {

namespace {

// The latitude at which the square world of Web Mercator ends.
constexpr double LAT_LIMITE = 85.05112878;
// Ground resolution of the equator at zoom 0 for 256-pixel tiles, in metres per pixel.
constexpr double RESOLUTION_EQUATEUR = 156543.03392;

// Non-negative remainder.
int modulo(long long a, long long b) {
    // The remainder takes the sign of `a`: -1 % 4 is -1, which becomes 3. `b` must be positive.
    const long long r = a % b;
    return static_cast<int>(r < 0 ? r + b : r);
}

}  // namespace

std::vector<Fond> fonds(const Hotes& hotes) {
    return {
        Fond{QStringLiteral("plan"), QStringLiteral("Plan"), hotes.plan + QStringLiteral("/{z}/{x}/{y}.png"),
             QStringLiteral("© OpenStreetMap (ODbL)"), QStringLiteral("abc"), 19, 19, true, QStringLiteral("png")},
        Fond{QStringLiteral("satellite"), QStringLiteral("Satellite"),
             hotes.satellite + QStringLiteral("/wmts/1.0.0/s2cloudless_3857/default/g/{z}/{y}/{x}.jpg"),
             QStringLiteral("Sentinel-2 cloudless 2016 par EOX (CC BY 4.0)"), QString(), 19, 14, false,
             QStringLiteral("jpg")},
        Fond{QStringLiteral("relief"), QStringLiteral("Relief"), hotes.relief + QStringLiteral("/{z}/{x}/{y}.png"),
             QStringLiteral("© OpenTopoMap (CC BY-SA)"), QStringLiteral("abc"), 19, 17, true, QStringLiteral("png")},
    };
}

// Filled while the program starts, so a static object of another source file must not read it
// during its own construction.
const std::vector<Fond> FONDS = fonds();

std::optional<Fond> fond_de(const QString& code, const std::vector<Fond>& table) {
    for (const Fond& f : table)
        if (f.code == code) return f;
    return std::nullopt;
}

QString adresse_tuile(const Fond& fond, int z, int x, int y) {
    QString s;
    // Tile (5, 3) with "abc" gives 8 modulo 3 = 2, hence prefix c. The sum is widened first so
    // that it cannot overflow an int. The emptiness test also keeps modulo from dividing by zero.
    if (!fond.sous_domaines.isEmpty())
        s = fond.sous_domaines.at(modulo(static_cast<long long>(x) + y, fond.sous_domaines.size()));
    QString url = fond.url;
    url.replace(QLatin1String("{s}"), s);
    url.replace(QLatin1String("{z}"), QString::number(z));
    url.replace(QLatin1String("{x}"), QString::number(x));
    url.replace(QLatin1String("{y}"), QString::number(y));
    return url;
}

QString chemin_tuile(const QString& dossier, const Fond& fond, int z, int x, int y) {
    return QDir(dossier).filePath(SOUS_DOSSIER + QLatin1Char('/') + fond.code + QLatin1Char('/') + QString::number(z) +
                                  QLatin1Char('/') + QString::number(x) + QLatin1Char('/') + QString::number(y) +
                                  QLatin1Char('.') + fond.extension);
}

std::pair<double, double> en_tuiles(double lat, double lon, int zoom) {
    const double pi = std::numbers::pi;
    // The number of tiles along one side of the world, 2^zoom: 64 at zoom 6.
    const double n = std::ldexp(1.0, zoom);
    // In this order, so that a latitude that is not a number gives the top edge.
    const double bornee = std::max(-LAT_LIMITE, std::min(LAT_LIMITE, lat));
    const double phi = bornee * pi / 180.0;
    const double x = (lon + 180.0) / 360.0 * n;
    // The logarithm runs from pi at the north limit to -pi at the south one, so y runs from 0 to n
    // and the equator falls on n / 2. The clamp above keeps the latitude off the poles, where the
    // tangent has no finite value.
    const double y = (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / pi) / 2.0 * n;
    return {x, y};
}

std::pair<double, double> en_degres(double x, double y, int zoom) {
    const double pi = std::numbers::pi;
    const double n = std::ldexp(1.0, zoom);
    const double lon = x / n * 360.0 - 180.0;
    // The inverse of the formula in en_tuiles: y = n / 2 gives latitude 0 and y = 0 the north
    // limit. A y outside 0 .. n gives a latitude beyond the limit but still within 90 degrees.
    const double lat = std::atan(std::sinh(pi * (1.0 - 2.0 * y / n))) * 180.0 / pi;
    return {lat, lon};
}

double metres_par_pixel(double lat, int zoom) {
    // A pixel covers half as much ground at latitude 60 as at the equator, and half as much again
    // with each further zoom.
    return RESOLUTION_EQUATEUR * std::cos(lat * std::numbers::pi / 180.0) / std::ldexp(1.0, zoom);
}

Source source(const Fond& fond, const Tuile& tuile) {
    const int d = tuile.z - fond.zoom_natif;
    if (d <= 0) return {tuile.z, tuile.x, tuile.y, 0, 0, TAILLE};
    // 1 << 31 would not fit an int, so this depth returns a side of 0, nothing to take. From d = 9
    // the division below already gives 0, since 256 / 512 is cut to 0.
    if (d >= 31) return {fond.zoom_natif, 0, 0, 0, 0, 0};
    const int facteur = 1 << d;
    const int cote = TAILLE / facteur;
    // With native zoom 14, a tile at zoom 16 has d = 2, facteur 4 and cote 64. Its column 13 lies
    // in native column 3, and 13 modulo 4 = 1 puts the square at sx = 64.
    return {fond.zoom_natif,
            tuile.x >> d,
            tuile.y >> d,
            modulo(tuile.x, facteur) * cote,
            modulo(tuile.y, facteur) * cote,
            cote};
}

QPointF vers_pixels(double lat, double lon, int zoom) {
    const auto [x, y] = en_tuiles(lat, lon, zoom);
    return {x * TUILE, y * TUILE};
}

QPointF vers_degres(QPointF pixels, int zoom) {
    const auto [lat, lon] = en_degres(pixels.x() / TUILE, pixels.y() / TUILE, zoom);
    // The point carries x before y, so the pair from en_degres is swapped here.
    return {lon, lat};
}

// ---- View ---------------------------------------------------------------------------------------

std::pair<double, double> Vue::pixel(double lat_, double lon_) const {
    const auto [cx, cy] = en_tuiles(lat, lon, zoom);
    const auto [x, y] = en_tuiles(lat_, lon_, zoom);
    return {largeur / 2.0 + (x - cx) * TUILE, hauteur / 2.0 + (y - cy) * TUILE};
}

std::pair<double, double> Vue::position(double px, double py) const {
    const auto [cx, cy] = en_tuiles(lat, lon, zoom);
    return en_degres(cx + (px - largeur / 2.0) / TUILE, cy + (py - hauteur / 2.0) / TUILE, zoom);
}

Vue Vue::deplacee(double dx, double dy) const {
    // The centre moves against the drag: 10 pixels to the right bring to the centre what stood 10
    // pixels to its left.
    const auto [la, lo] = position(largeur / 2.0 - dx, hauteur / 2.0 - dy);
    return Vue{la, lo, zoom, largeur, hauteur};
}

Vue Vue::zoomee(int zoom_, std::optional<double> px, std::optional<double> py, int zoom_max) const {
    const int z = std::max(1, std::min(zoom_max, zoom_));
    if (z == zoom) return *this;
    if (!px || !py) return Vue{lat, lon, z, largeur, hauteur};
    const auto [la, lo] = position(*px, *py);
    // The point under the pointer first becomes the centre at the new zoom, then is dragged back
    // to where the pointer is. With px = 300 in a frame 400 wide, that drag is 100 pixels to the
    // right.
    const Vue apres{la, lo, z, largeur, hauteur};
    return apres.deplacee(*px - largeur / 2.0, *py - hauteur / 2.0);
}

Vue Vue::centree(double lat_, double lon_, std::optional<int> zoom_) const {
    return Vue{lat_, lon_, zoom_.value_or(zoom), largeur, hauteur};
}

Vue Vue::redimensionnee(int largeur_, int hauteur_) const { return Vue{lat, lon, zoom, largeur_, hauteur_}; }

std::vector<Tuile> Vue::tuiles() const {
    std::vector<Tuile> liste;
    // Up to zoom 30 the tile count and each column and row fit an int.
    if (zoom < 0 || zoom > 30) return liste;
    const long long n = 1LL << zoom;
    const auto [cx, cy] = en_tuiles(lat, lon, zoom);
    // The frame pixel where the world's left edge falls, negative when that edge is out of the
    // frame.
    const double gauche = largeur / 2.0 - cx * TUILE;
    const double haut = hauteur / 2.0 - cy * TUILE;
    // Converting an infinity or a NaN to an integer is undefined, so such a centre gives no tiles.
    if (!std::isfinite(gauche) || !std::isfinite(haut)) return liste;
    // With a width of 400 and cx = 32, gauche is -7992, so the columns run from floor(31.2) = 31
    // to floor(32.8) = 32. floor is needed because a cast alone would round negative columns
    // towards zero and miss one on the left.
    const long long x0 = static_cast<long long>(std::floor(-gauche / TUILE));
    const long long y0 = static_cast<long long>(std::floor(-haut / TUILE));
    const long long x1 = static_cast<long long>(std::floor((largeur - gauche) / TUILE));
    const long long y1 = static_cast<long long>(std::floor((hauteur - haut) / TUILE));
    // x stays unwrapped for the pixel position and is wrapped only in the stored column, so a
    // world narrower than the frame is laid several times side by side. Rows are cut to 0 .. n - 1
    // instead.
    for (long long x = x0; x <= x1; ++x)
        for (long long y = std::max(0LL, y0); y <= std::min(n - 1, y1); ++y)
            liste.push_back(Tuile{zoom, modulo(x, n), static_cast<int>(y),
                                  static_cast<int>(std::trunc(gauche + static_cast<double>(x) * TUILE)),
                                  static_cast<int>(std::trunc(haut + static_cast<double>(y) * TUILE))});
    return liste;
}

}  // namespace carte
