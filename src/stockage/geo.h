// Distances between two positions, by hand (haversine on a sphere) or by SpatiaLite (geodesic on
// the ellipsoid), and the loading of SpatiaLite on a connection of the local base.
#pragma once

#include "socle/json.h"
#include "stockage/base.h"

#include <QString>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace geo {

inline constexpr std::array<const char*, 5> NOMS_EXTENSION = {"mod_spatialite", "libspatialite", "mod_spatialite.so",
                                                              "mod_spatialite.dylib", "mod_spatialite.dll"};
inline constexpr int RAYON_TERRE_M = 6371000;
inline constexpr int SRID = 4326;

// Loads SpatiaLite on the connection; false when it cannot (a normal state). Extension loading
// is enabled only for the time of the attempts. Never throws.
bool charger(base::Connexion& connexion) noexcept;

// Creates the spatial metadata once per base file. Errors of the base reach the caller.
void initialiser(base::Connexion& connexion);

// A coordinate in decimal degrees: a number or a numeric text; null means missing.
// Any other value throws ValeurRefusee.
std::optional<double> coordonnee(const Json& valeur);

// Great-circle distance in whole metres (haversine, half to even); none when a coordinate is
// missing.
std::optional<long long> distance_m(std::optional<double> lat1, std::optional<double> lon1, std::optional<double> lat2,
                                    std::optional<double> lon2);
std::optional<long long> distance_m(const Json& lat1, const Json& lon1, const Json& lat2, const Json& lon2);
inline std::optional<long long> distance_m(double lat1, double lon1, double lat2, double lon2) {
    return distance_m(std::optional<double>(lat1), std::optional<double>(lon1), std::optional<double>(lat2),
                      std::optional<double>(lon2));
}

// A school's enclosure: its centre, its presence radius and its name.
struct Enceinte {
    double lat = 0;
    double lon = 0;
    long long rayon_m = 100;
    QString nom;
};

// A coordinate of a row, leniently: a number or a numeric text; none for a key absent, null, a
// boolean, an empty text, a text that does not read as a number or a value that is not finite.
std::optional<double> coordonnee_ou_rien(const Json& valeur);

// The enclosure of a school's mirror row (the map's `carte::enceinte_de` is this one): none
// without a readable latitude and longitude (0 is a coordinate); a radius missing, empty or zero
// is 100 m; a fractional one is cut to its whole metres.
std::optional<Enceinte> enceinte_de(const Json& ecole);

// The same distance computed by SpatiaLite on `connexion` (which must have it loaded). None
// when a coordinate is missing (the connection is then not used) or when SpatiaLite gives no
// value. Errors of the base reach the caller.
std::optional<long long> distance_sql(base::Connexion& connexion, std::optional<double> lat1,
                                      std::optional<double> lon1, std::optional<double> lat2,
                                      std::optional<double> lon2);
std::optional<long long> distance_sql(base::Connexion& connexion, const Json& lat1, const Json& lon1, const Json& lat2,
                                      const Json& lon2);
inline std::optional<long long> distance_sql(base::Connexion& connexion, double lat1, double lon1, double lat2,
                                             double lon2) {
    return distance_sql(connexion, std::optional<double>(lat1), std::optional<double>(lon1),
                        std::optional<double>(lat2), std::optional<double>(lon2));
}

// For the tests of a workstation without SpatiaLite: the library names tried by `charger`
// (an empty list restores NOMS_EXTENSION).
namespace interne {
void poser_noms_essayes(std::vector<std::string> noms);
}

}  // namespace geo
