/*
 * Measures the distance between two positions either in plain arithmetic or through SQL functions
 * that SpatiaLite adds to a connection. For the SQL path, `charger` has to succeed on that same
 * connection first, since a loaded extension belongs to one connection; `initialiser` also calls a
 * SpatiaLite function. The arithmetic path needs no base. JSON overloads convert each value
 * strictly and throw on unreadable text, whereas the enclosure reader treats such a value as
 * missing. The replaceable list of library names is the only state shared between calls, and a
 * mutex guards it.
 */
#include "stockage/geo.h"

#include "socle/valeurs.h"

#include <sqlite3.h>

#include <cmath>
#include <mutex>
#include <numbers>

namespace geo {

namespace {

std::mutex noms_verrou;
std::vector<std::string>& noms_remplaces() {
    static std::vector<std::string> noms;
    return noms;
}

// Returns a copy made under the lock, so `charger` can walk the names while another thread
// replaces the list.
std::vector<std::string> noms_essayes() {
    const std::lock_guard<std::mutex> garde(noms_verrou);
    if (!noms_remplaces().empty()) return noms_remplaces();
    return std::vector<std::string>(NOMS_EXTENSION.begin(), NOMS_EXTENSION.end());
}

}  // namespace

void interne::poser_noms_essayes(std::vector<std::string> noms) {
    const std::lock_guard<std::mutex> garde(noms_verrou);
    noms_remplaces() = std::move(noms);
}

bool charger(base::Connexion& connexion) noexcept {
    sqlite3* db = nullptr;
    try {
        db = connexion.natif();
    } catch (...) {
        return false;
    }
    if (sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 1, nullptr) != SQLITE_OK) return false;
    bool charge = false;
    std::vector<std::string> noms;
    // A failed copy leaves the list empty: no library is tried, but the call below still switches
    // extension loading off again.
    try {
        noms = noms_essayes();
    } catch (...) {
    }
    for (const std::string& nom : noms) {
        char* message = nullptr;
        const int rc = sqlite3_load_extension(db, nom.c_str(), nullptr, &message);
        // SQLite allocates the message on failure, so it is released at each attempt; freeing null
        // does nothing.
        sqlite3_free(message);
        if (rc == SQLITE_OK) {
            charge = true;
            break;
        }
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    return charge;
}

void initialiser(base::Connexion& connexion) {
    bool presente = false;
    {
        // The inner scope destroys this query before InitSpatialMetaData changes the schema.
        base::Requete r =
            connexion.preparer("SELECT name FROM sqlite_master WHERE type='table' AND name='spatial_ref_sys'");
        presente = r.pas();
    }
    if (!presente) {
        // The argument 1 runs the whole creation in a single transaction, much faster than one per
        // inserted row.
        base::Requete r = connexion.preparer("SELECT InitSpatialMetaData(1)");
        r.executer();
    }
}

std::optional<double> coordonnee(const Json& valeur) {
    if (valeur.is_null()) return std::nullopt;
    if (const auto x = valeurs::reel(valeur)) return x;
    throw ValeurRefusee(QStringLiteral("La coordonnée « %1 » n'est pas un nombre.").arg(valeurs::texte(valeur)));
}

std::optional<long long> distance_m(std::optional<double> lat1, std::optional<double> lon1, std::optional<double> lat2,
                                    std::optional<double> lon2) {
    if (!lat1 || !lon1 || !lat2 || !lon2) return std::nullopt;
    constexpr double radian = std::numbers::pi / 180.0;
    const double phi1 = *lat1 * radian;
    const double phi2 = *lat2 * radian;
    const double dphi = (*lat2 - *lat1) * radian;
    const double dlambda = (*lon2 - *lon1) * radian;
    const double s1 = std::sin(dphi / 2.0);
    const double s2 = std::sin(dlambda / 2.0);
    // From (0, 0) to (0, 1), dphi is 0 and dlambda about 0.0174533, so d is about 111194.9 and the
    // result 111195.
    const double a = s1 * s1 + std::cos(phi1) * std::cos(phi2) * s2 * s2;
    const double d = 2.0 * RAYON_TERRE_M * std::asin(std::sqrt(a));
    return valeurs::arrondi_entier(d);
}

std::optional<long long> distance_m(const Json& lat1, const Json& lon1, const Json& lat2, const Json& lon2) {
    return distance_m(coordonnee(lat1), coordonnee(lon1), coordonnee(lat2), coordonnee(lon2));
}

std::optional<long long> distance_sql(base::Connexion& connexion, std::optional<double> lat1,
                                      std::optional<double> lon1, std::optional<double> lat2,
                                      std::optional<double> lon2) {
    if (!lat1 || !lon1 || !lat2 || !lon2) return std::nullopt;
    base::Requete r = connexion.preparer("SELECT ST_Distance(MakePoint(?, ?, ?), MakePoint(?, ?, ?), 1)");
    // MakePoint takes x then y, hence longitude before latitude; the final 1 in ST_Distance asks
    // for metres on the ellipsoid instead of degrees.
    r.lier(1, *lon1).lier(2, *lat1).lier(3, SRID).lier(4, *lon2).lier(5, *lat2).lier(6, SRID);
    if (!r.pas() || r.nul(0)) return std::nullopt;
    return valeurs::arrondi_entier(r.reel(0));
}

std::optional<long long> distance_sql(base::Connexion& connexion, const Json& lat1, const Json& lon1, const Json& lat2,
                                      const Json& lon2) {
    return distance_sql(connexion, coordonnee(lat1), coordonnee(lon1), coordonnee(lat2), coordonnee(lon2));
}

std::optional<double> coordonnee_ou_rien(const Json& valeur) {
    if (valeur.is_boolean()) return std::nullopt;
    const std::optional<double> x = valeurs::reel(valeur);
    if (!x || !std::isfinite(*x)) return std::nullopt;
    return x;
}

std::optional<Enceinte> enceinte_de(const Json& ecole) {
    if (!ecole.is_object() || ecole.empty()) return std::nullopt;
    const auto lat = coordonnee_ou_rien(valeurs::champ(ecole, "latitude"));
    const auto lon = coordonnee_ou_rien(valeurs::champ(ecole, "longitude"));
    if (!lat || !lon) return std::nullopt;
    Enceinte e;
    e.lat = *lat;
    e.lon = *lon;
    const std::optional<double> rayon = coordonnee_ou_rien(valeurs::champ(ecole, "rayon_presence_m"));
    // Truncation comes before the zero test: 250.9 gives 250, while 0.6 becomes 0 and therefore
    // 100.
    const long long metres = rayon ? static_cast<long long>(std::trunc(*rayon)) : 0;
    e.rayon_m = metres == 0 ? 100 : metres;
    e.nom = valeurs::texte_de(ecole, "nom");
    return e;
}

}  // namespace geo
