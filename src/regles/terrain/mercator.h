// The map without any GUI toolkit: the three free base maps, the arithmetic of their tiles on the
// spherical Web Mercator projection (which tile, at which address, in which file, at which pixel)
// and the immutable view of a map frame. Pure functions over immutable records: no input or
// output, callable from any thread without locks.
#pragma once

#include <QPointF>
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace carte {

// Side of a tile in pixels.
inline constexpr int TAILLE = 256;
inline constexpr double TUILE = 256.0;
// Name of the tile folder under the folder given by the caller.
inline const QString SOUS_DOSSIER = QStringLiteral("tuiles");
// Default centre of a view (latitude, longitude) and the country zoom, the default zoom.
inline constexpr std::pair<double, double> DEFAUT{12.6392, -8.0029};
inline constexpr int ZOOM_PAYS = 6;
// The zoom at which a courtyard is seen.
inline constexpr int ZOOM_COUR = 17;
inline constexpr int ZOOM_MIN = 1;
inline constexpr int ZOOM_MAX = 19;

// One base map: where its tiles come from and down to which zoom it has them. `url` holds the
// placeholders {s} (host prefix), {z}, {x} and {y}.
struct Fond {
    QString code;
    QString nom;
    QString url;
    QString attribution;
    QString sous_domaines = QStringLiteral("abc");
    int zoom_max = 19;
    int zoom_natif = 19;
    bool clair = true;
    QString extension = QStringLiteral("png");
    bool operator==(const Fond&) const = default;
};

// The scheme and host part of each tile service's template, the host prefix placeholder {s}
// included where the service has prefixes. Defaults: the public services over HTTPS.
struct Hotes {
    QString plan = QStringLiteral("https://{s}.tile.openstreetmap.org");
    QString satellite = QStringLiteral("https://tiles.maps.eox.at");
    QString relief = QStringLiteral("https://{s}.tile.opentopomap.org");
};

// The three base maps on these hosts, in the chooser's order (the first is the one a map starts
// with); the paths of the templates are fixed.
std::vector<Fond> fonds(const Hotes& hotes = {});
// The three base maps on the public services.
extern const std::vector<Fond> FONDS;
// The base map of that code in `table`, none when there is none.
std::optional<Fond> fond_de(const QString& code, const std::vector<Fond>& table = FONDS);

// A tile to paint: its zoom, column (brought into 0 .. 2^z - 1), row, and the frame pixel of its
// top-left corner.
struct Tuile {
    int z = 0;
    int x = 0;
    int y = 0;
    int px = 0;
    int py = 0;
    bool operator==(const Tuile&) const = default;
};

// The tile to request and the square to take from it: zoom, column, row, origin of the square in
// pixels of the source tile, side of the square.
struct Source {
    int z = 0;
    int x = 0;
    int y = 0;
    int sx = 0;
    int sy = 0;
    int cote = TAILLE;
    bool operator==(const Source&) const = default;
};

// The web address of a tile: the prefix turns over `sous_domaines` by (x + y).
QString adresse_tuile(const Fond& fond, int z, int x, int y);
// The file of a tile: dossier/tuiles/<code>/<z>/<x>/<y>.<extension>. Builds the path only.
QString chemin_tuile(const QString& dossier, const Fond& fond, int z, int x, int y);
// Real tile coordinates (x, y) of a point; the latitude clamped to the Web Mercator band, the
// longitude neither wrapped nor clamped.
std::pair<double, double> en_tuiles(double lat, double lon, int zoom);
// (latitude, longitude) of real tile coordinates; nothing clamped or wrapped.
std::pair<double, double> en_degres(double x, double y, int zoom);
// Ground metres one pixel covers at a latitude and a zoom.
double metres_par_pixel(double lat, int zoom);
// Beyond the base map's native zoom, the native tile that holds the wanted one and the part of it
// to enlarge; otherwise the tile itself, whole.
Source source(const Fond& fond, const Tuile& tuile);

// The position (x from the antimeridian, y from the north edge) of a point in the world's pixels
// at `zoom`: `en_tuiles` times the side of a tile.
QPointF vers_pixels(double lat, double lon, int zoom);
// The degrees (x: longitude, y: latitude) of a point of the world's pixels at `zoom`.
QPointF vers_degres(QPointF pixels, int zoom);

// What a map frame shows: a centre (stored as computed, neither clamped nor wrapped), a zoom and
// a size in pixels. Every operation gives a new view.
struct Vue {
    double lat = DEFAUT.first;
    double lon = DEFAUT.second;
    int zoom = ZOOM_PAYS;
    int largeur = 400;
    int hauteur = 300;
    bool operator==(const Vue&) const = default;

    // Where a point falls in the frame (no wrap around the antimeridian).
    std::pair<double, double> pixel(double lat, double lon) const;
    // (latitude, longitude) under a pixel of the frame.
    std::pair<double, double> position(double px, double py) const;
    // The view after a drag of (dx, dy) pixels: what was under the pointer stays under it.
    Vue deplacee(double dx, double dy) const;
    // The view at `zoom` brought into 1 .. zoom_max, the point under (px, py) staying there when
    // both are given; the view itself when the zoom does not change.
    Vue zoomee(int zoom, std::optional<double> px = std::nullopt, std::optional<double> py = std::nullopt,
               int zoom_max = ZOOM_MAX) const;
    // The view centred on a point, at `zoom` when given.
    Vue centree(double lat, double lon, std::optional<int> zoom = std::nullopt) const;
    Vue redimensionnee(int largeur, int hauteur) const;
    // The tiles that cover the frame, column after column, each with the pixel where it is laid;
    // columns wrap around the world, rows do not.
    std::vector<Tuile> tuiles() const;
};

}  // namespace carte
