// CTest label: stockage
// Distances by hand and by SpatiaLite, and the position column of the mirror with and without
// the extension.
#include "soutien/soutien.h"
#include "soutien/stockage.h"
#include "stockage/attente.h"
#include "stockage/geo.h"
#include "stockage/miroir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sqlite3.h>

using soutien::DossierTemporaire;

namespace {

// With -1 as its value, SQLite reports the setting without changing it. The result starts at -1,
// so a failed call also counts as not permitted.
bool chargement_permis(base::Connexion& c) {
    int permis = -1;
    sqlite3_db_config(c.natif(), SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, -1, &permis);
    return permis == 1;
}

// Degrees, latitude before longitude, in the same order as the arguments of distance_m.
struct Paire {
    double lat1, lon1, lat2, lon2;
};
// The pairs lie 0 to about 111 m apart, short enough for a one-metre tolerance. Over long
// distances a sphere and an ellipsoid would differ by far more.
const Paire PAIRES[] = {
    {48.8566, 2.3522, 48.8566, 2.3522},    // the same point
    {12.6392, -8.0029, 12.6402, -8.0029},  // 0.001 degree north
    {12.6392, -8.0029, 12.6392, -8.0019},  // 0.001 degree east
    {12.6392, -8.0029, 12.6395, -8.0025},  // a school's enclosure
    {48.8566, 2.3522, 48.8570, 2.3530},
};

}  // namespace

TEST(Distances, Haversine) {
    EXPECT_EQ(geo::distance_m(48.85, 2.35, 48.85, 2.35), 0);
    // One degree on a sphere of radius 6371000 m is 6371000 × π / 180 = 111194.93, rounded to
    // 111195.
    EXPECT_EQ(geo::distance_m(0.0, 0.0, 1.0, 0.0), 111195);
    EXPECT_EQ(geo::distance_m(12.6392, -8.0029, 12.6402, -8.0029), 111);
    // A step east shrinks with the cosine of the latitude: 111.195 × 0.97577 is just over 108.5,
    // which rounds to 109.
    EXPECT_EQ(geo::distance_m(12.6392, -8.0029, 12.6392, -8.0019), 109);
    // Opposite points are the limit of the formula, where the arcsine's argument reaches 1.
    // Rounding that carried it above 1 would give NaN instead of half the circumference.
    EXPECT_EQ(geo::distance_m(0.0, 0.0, 0.0, 180.0), std::llround(std::numbers::pi * 6371000));
    EXPECT_EQ(geo::distance_m(1.0, 2.0, 3.0, 4.0), geo::distance_m(3.0, 4.0, 1.0, 2.0));
    // Numbers written as text are accepted and may be mixed with real ones.
    EXPECT_EQ(geo::distance_m(Json("12.6392"), Json(-8.0029), Json(12.6402), Json("-8.0029")), 111);
    EXPECT_EQ(geo::distance_m(Json(0), Json(0), Json(0), Json(0)), 0);  // 0 is a position
    // A missing coordinate gives no distance at all, rather than 0, which would mean the same
    // place.
    EXPECT_EQ(geo::distance_m(Json(), Json(0), Json(0), Json(0)), std::nullopt);
    EXPECT_EQ(geo::distance_m(std::optional<double>(), 1.0, 2.0, 3.0), std::nullopt);
    // Text that is no number is refused with an exception, unlike a missing value, so the two
    // cases stay apart for the caller.
    EXPECT_THROW(geo::distance_m(Json("nord"), Json(0), Json(0), Json(0)), ValeurRefusee);
    EXPECT_THROW(geo::distance_m(Json::array(), Json(0), Json(0), Json(0)), ValeurRefusee);
}

TEST(Distances, SpatiaLiteSeChargeEtDonneLaMemeDistanceAUnMetrePres) {
    DossierTemporaire d;
    base::Connexion c = attente::ouvrir_la_base(d.fichier(attente::NOM_FICHIER));
    ASSERT_TRUE(geo::charger(c)) << "libsqlite3-mod-spatialite is installed by outils/installer.sh";
    // charger must switch extension loading off again once its own library is in.
    EXPECT_FALSE(chargement_permis(c));
    geo::initialiser(c);
    geo::initialiser(c);  // the metadata are made once
    EXPECT_EQ(soutien::valeur_brute(d.fichier(attente::NOM_FICHIER),
                                    "SELECT COUNT(*) FROM sqlite_master WHERE name = 'spatial_ref_sys'"),
              QStringLiteral("1"));
    for (const Paire& p : PAIRES) {
        const auto main = geo::distance_m(p.lat1, p.lon1, p.lat2, p.lon2);
        const auto sql = geo::distance_sql(c, p.lat1, p.lon1, p.lat2, p.lon2);
        // Both are optionals, so this tests that a value is present. The first pair's distance of
        // 0 passes.
        ASSERT_TRUE(main && sql);
        EXPECT_LE(std::llabs(*main - *sql), 1) << p.lat1 << " " << p.lon1 << " " << p.lat2 << " " << p.lon2;
    }
    EXPECT_EQ(geo::distance_sql(c, Json(), Json(1), Json(2), Json(3)), std::nullopt);
}

// A workstation without SpatiaLite: no library under the names tried.
class SansSpatiaLite : public ::testing::Test {
protected:
    // The names apply to the whole process, not to one connection, so they are set before a test
    // opens its mirror.
    SansSpatiaLite() { geo::interne::poser_noms_essayes({"mod_introuvable", "libintrouvable.so"}); }
    // An empty list brings the usual names back. Without it, later tests that require the
    // extension would fail.
    ~SansSpatiaLite() override { geo::interne::poser_noms_essayes({}); }
    DossierTemporaire d;
};

TEST_F(SansSpatiaLite, LeChargementEchoueSansBruit) {
    base::Connexion c = attente::ouvrir_la_base(d.fichier(attente::NOM_FICHIER));
    EXPECT_FALSE(geo::charger(c));
    // A failed load must leave the permission off too, not only a successful one.
    EXPECT_FALSE(chargement_permis(c));
    EXPECT_THROW(geo::distance_sql(c, 1.0, 2.0, 3.0, 4.0), base::ErreurBase);  // no ST_Distance here
    base::Connexion fermee;
    // A connection that was never opened gives false, not an exception.
    EXPECT_FALSE(geo::charger(fermee));
    // A missing coordinate never touches the connection.
    EXPECT_EQ(geo::distance_sql(fermee, std::optional<double>(), 2.0, 3.0, 4.0), std::nullopt);
}

TEST_F(SansSpatiaLite, LeMiroirMesureAlorsALaMain) {
    miroir::Miroir sans(d.chemin(), QStringLiteral("A"));
    EXPECT_FALSE(sans.geo());
    for (const Paire& p : PAIRES) {
        // Exact equality, with no tolerance: without the extension the mirror must use the same
        // hand formula.
        EXPECT_EQ(sans.distance_m(p.lat1, p.lon1, p.lat2, p.lon2), geo::distance_m(p.lat1, p.lon1, p.lat2, p.lon2));
    }
    EXPECT_EQ(sans.distance_m(Json(), 1, 2, 3), std::nullopt);
    EXPECT_EQ(sans.poser(QStringLiteral("seances"),
                         std::vector<Json>{{{"id", "s1"}, {"latitude_debut", 48.85}, {"longitude_debut", 2.35}}}),
              1);
    // The table is created without its position column, yet the row is still stored and listed.
    EXPECT_EQ(soutien::valeur_brute(sans.chemin(),
                                    "SELECT COUNT(*) FROM pragma_table_info('r_seances') WHERE name = 'position'"),
              QStringLiteral("0"));
    EXPECT_EQ(sans.lister(QStringLiteral("seances")).size(), 1u);
}

TEST_F(SansSpatiaLite, UneTableCreeeSansExtensionGagneSaColonneEnsuite) {
    {
        // The inner block closes this mirror before a second one opens the same base with the
        // extension available.
        miroir::Miroir sans(d.chemin(), QStringLiteral("A"));
        sans.poser(QStringLiteral("ecoles"), std::vector<Json>{{{"id", "x"}}});
    }
    geo::interne::poser_noms_essayes({});
    miroir::Miroir avec(d.chemin(), QStringLiteral("A"));
    ASSERT_TRUE(avec.geo());
    avec.poser(QStringLiteral("ecoles"),
               std::vector<Json>{{{"id", "e1"}, {"latitude", 12.6392}, {"longitude", -8.0029}}});
    // The table already existed, so position is added to it and comes last, after the columns made
    // at creation.
    EXPECT_EQ(soutien::valeur_brute(avec.chemin(), "SELECT group_concat(name, ' ') FROM pragma_table_info('r_ecoles')"),
              QStringLiteral("compte id ecole_id updated_at charge local generation n_compte l_ecoles l_annees "
                             "j_annee_scolaire position"));
    // The row written before the column existed is kept beside the new one.
    EXPECT_EQ(avec.lister(QStringLiteral("ecoles")).size(), 2u);
}

TEST(Distances, LeMiroirMesureAvecOuSansSpatiaLite) {
    DossierTemporaire d;
    miroir::Miroir avec(d.chemin(), QStringLiteral("A"));
    ASSERT_TRUE(avec.geo());
    base::Connexion brute = attente::ouvrir_la_base(avec.chemin());  // a connection without the extension
    for (const Paire& p : PAIRES) {
        const auto sql = avec.distance_m(p.lat1, p.lon1, p.lat2, p.lon2);
        const auto main = geo::distance_m(p.lat1, p.lon1, p.lat2, p.lon2);
        ASSERT_TRUE(sql && main);
        EXPECT_LE(std::llabs(*sql - *main), 1);
    }
    EXPECT_EQ(avec.distance_m(Json(), 1, 2, 3), std::nullopt);
    EXPECT_EQ(avec.distance_m(5, 5, 5, 5), 0);
}

// Three cases of a point: s1 is complete, with its latitude as text; s2 has no longitude; s3 has
// an unreadable latitude. Unlike geo::distance_m, poser does not throw on "nord": the row is kept
// without a point.
TEST(Distances, PositionDesSeancesEtDesEcoles) {
    DossierTemporaire d;
    miroir::Miroir m(d.chemin(), QStringLiteral("A"));
    ASSERT_TRUE(m.geo());
    m.poser(QStringLiteral("seances"),
            std::vector<Json>{{{"id", "s1"}, {"latitude_debut", "48.85"}, {"longitude_debut", 2.35}},
                              {{"id", "s2"}, {"latitude_debut", 12.6}},
                              {{"id", "s3"}, {"latitude_debut", "nord"}, {"longitude_debut", 2}}});
    const QString chemin = m.chemin();
    auto point = [&](const char* id) {
        // ST_X is the longitude, so s1 reads "2.35,48.85", the reverse of the order used elsewhere
        // here. In SQL, joining text to NULL gives NULL, so a row without a point falls to
        // 'aucun'.
        base::Requete r = m.connexion().preparer(
            "SELECT IFNULL(ST_X(position) || ',' || ST_Y(position), 'aucun') FROM r_seances WHERE id = ?");
        r.lier(1, id);
        // A row that does not exist gives an empty string, different from 'aucun', so a lost row
        // cannot pass for one without a point.
        return r.pas() ? r.qtexte(0) : QString();
    };
    EXPECT_EQ(point("s1"), QStringLiteral("2.35,48.85"));
    EXPECT_EQ(point("s2"), QStringLiteral("aucun"));
    EXPECT_EQ(point("s3"), QStringLiteral("aucun"));
    // Coordinates gone: the point stays as it was.
    m.poser(QStringLiteral("seances"), std::vector<Json>{{{"id", "s1"}, {"latitude_debut", nullptr}}});
    EXPECT_EQ(point("s1"), QStringLiteral("2.35,48.85"));
    // Two calls to poser have gone by, and the column must still be registered once, with a single
    // spatial index.
    EXPECT_EQ(soutien::valeur_brute(chemin, "SELECT COUNT(*) FROM geometry_columns WHERE f_table_name = 'r_seances'"),
              QStringLiteral("1"));
    EXPECT_EQ(soutien::valeur_brute(chemin, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_r_seances_position'"),
              QStringLiteral("1"));
}

TEST(Distances, UneTableAncienneAvecPositionGardeSaCleEtGagneLaNouvelle) {
    DossierTemporaire d;
    miroir::Miroir m(d.chemin(), QStringLiteral("A"));
    ASSERT_TRUE(m.geo());
    // A table of an older base keyed by the account's text, with its position column already.
    m.connexion().executer(
        "CREATE TABLE r_seances (compte TEXT NOT NULL, id TEXT NOT NULL, ecole_id TEXT, updated_at TEXT, "
        "charge TEXT NOT NULL, local INTEGER NOT NULL DEFAULT 0, generation INTEGER, PRIMARY KEY (compte, id));"
        "INSERT INTO r_seances (compte, id, charge) VALUES ('A', 's1', '{\"id\":\"s1\"}');"
        "SELECT AddGeometryColumn('r_seances', 'position', 4326, 'POINT', 'XY');"
        "SELECT CreateSpatialIndex('r_seances', 'position');");
    // s1 is already there under the old key and s2 is new, so this write goes through both an
    // update and an insertion.
    m.poser(QStringLiteral("seances"),
            std::vector<Json>{{{"id", "s1"}, {"classe", "c1"}, {"latitude_debut", 48.85}, {"longitude_debut", 2.35}},
                              {{"id", "s2"}, {"classe", "c1"}}});
    // The old s1 had no "classe" in its charge. Counting 2 shows that it was rewritten and that
    // the filter works on the upgraded table.
    EXPECT_EQ(m.compter(QStringLiteral("seances"), {}, Json{{"classe", "c1"}}), 2);
    base::Requete x = m.connexion().preparer("SELECT IFNULL(ST_X(position), 'aucun') FROM r_seances WHERE id = 's1'");
    ASSERT_TRUE(x.pas());
    EXPECT_EQ(x.qtexte(0), QStringLiteral("2.35"));
    // SQLite keeps a NULL sql for the index it makes itself for a PRIMARY KEY. That one is the old
    // key and r_seances_cle the new one, hence 2.
    EXPECT_EQ(soutien::valeur_brute(m.chemin(), "SELECT COUNT(*) FROM sqlite_master WHERE tbl_name = 'r_seances' AND "
                                                "(sql IS NULL OR name = 'r_seances_cle')"),
              QStringLiteral("2"));  // both keys
}
