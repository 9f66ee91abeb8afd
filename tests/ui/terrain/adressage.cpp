// CTest label: carte_tuiles
// The tile arithmetic of the base maps: host prefixes, addresses and files, the projection at its
// edges, the ground resolution and the source tile cut out beyond a native zoom.
#include "regles/terrain/mercator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Looks a base map up by its code in carte::FONDS and returns a reference to the table's own
// entry, not a copy. An unknown code throws, so a mistyped name stops the test that asked for it,
// where falling out of the loop would leave nothing to return.
const carte::Fond& fond(const char* code) {
    for (const carte::Fond& f : carte::FONDS)
        if (f.code == QLatin1String(code)) return f;
    throw std::runtime_error("no such base map");
}

TEST(Adressage, LesTroisFondsDansLOrdreDuChoix) {
    // The count is asserted first because the lines below index the table directly.
    ASSERT_EQ(carte::FONDS.size(), 3u);
    EXPECT_EQ(carte::FONDS[0].code, QStringLiteral("plan"));
    EXPECT_EQ(carte::FONDS[1].code, QStringLiteral("satellite"));
    EXPECT_EQ(carte::FONDS[2].code, QStringLiteral("relief"));
    // The native zooms matter beyond this test: TuileSource works out its expected cut-outs from
    // 14 and 17.
    EXPECT_EQ(fond("satellite").zoom_natif, 14);
    EXPECT_EQ(fond("satellite").sous_domaines, QString());
    EXPECT_FALSE(fond("satellite").clair);
    EXPECT_EQ(fond("relief").zoom_natif, 17);
    for (const carte::Fond& f : carte::FONDS) {
        EXPECT_TRUE(f.url.startsWith(QLatin1String("https://"))) << f.code.toStdString();
    }
}

// The host letter follows (x + y) modulo 3, giving a, b or c, so tiles on one anti-diagonal share
// a host: (1, 0) and (0, 1) both give b, and (1, 2) adds up to 3 and comes back to a.
TEST(Adressage, LePrefixeTourneSurLesAntiDiagonales) {
    struct Cas {
        int x, y;
        const char* prefixe;
    };
    const Cas cas[] = {{0, 0, "a"}, {1, 0, "b"}, {0, 1, "b"}, {2, 0, "c"}, {1, 2, "a"}};
    for (const Cas& c : cas) {
        const QString url = carte::adresse_tuile(fond("plan"), 3, c.x, c.y);
        const QString attendu = QStringLiteral("https://%1.tile.openstreetmap.org/3/%2/%3.png")
                                    .arg(QLatin1String(c.prefixe))
                                    .arg(c.x)
                                    .arg(c.y);
        EXPECT_EQ(url, attendu) << c.x << "," << c.y;
    }
    // 30 + 29 = 59, and 59 modulo 3 is 2, hence the third letter.
    const QString plan = carte::adresse_tuile(fond("plan"), 6, 30, 29);
    EXPECT_TRUE(plan.startsWith(QLatin1String("https://c."))) << plan.toStdString();
    EXPECT_TRUE(plan.endsWith(QLatin1String("/6/30/29.png"))) << plan.toStdString();
}

// With x = 3858 and y = 2044, the satellite address ends in 2044/3858, row first, while the file
// on disk keeps zoom/x/y like the other maps. Swapping the two in only one place would still give
// well-formed paths, but to the wrong tile.
TEST(Adressage, LeSatelliteNommeLaLigneAvantLaColonneSaufSurLeDisque) {
    const QString url = carte::adresse_tuile(fond("satellite"), 14, 3858, 2044);
    EXPECT_EQ(url, QStringLiteral("https://tiles.maps.eox.at/wmts/1.0.0/s2cloudless_3857/default/g/14/2044/3858.jpg"));
    EXPECT_FALSE(url.contains(QLatin1String("{s}")));
    EXPECT_EQ(carte::chemin_tuile(QStringLiteral("/d"), fond("satellite"), 14, 3858, 2044),
              QStringLiteral("/d/tuiles/satellite/14/3858/2044.jpg"));
    EXPECT_EQ(carte::chemin_tuile(QStringLiteral("/d"), fond("plan"), 6, 30, 29),
              QStringLiteral("/d/tuiles/plan/6/30/29.png"));
    EXPECT_EQ(carte::chemin_tuile(QStringLiteral("/d"), fond("relief"), 6, 30, 29),
              QStringLiteral("/d/tuiles/relief/6/30/29.png"));
}

TEST(Adressage, LesHotesSontDesReglages) {
    // The hosts are given in the order of the table, one per map; each replaces the start of the
    // address and leaves the map's own path. A host without {s} is used as it is, and one with it
    // still gets its letter: (1 + 1) modulo 3 gives c.
    const auto table = carte::fonds({QStringLiteral("http://127.0.0.1:8"), QStringLiteral("http://127.0.0.1:9"),
                                     QStringLiteral("https://{s}.relief.test")});
    EXPECT_EQ(carte::adresse_tuile(table[0], 1, 1, 0), QStringLiteral("http://127.0.0.1:8/1/1/0.png"));
    EXPECT_EQ(carte::adresse_tuile(table[1], 1, 1, 0),
              QStringLiteral("http://127.0.0.1:9/wmts/1.0.0/s2cloudless_3857/default/g/1/0/1.jpg"));
    EXPECT_EQ(carte::adresse_tuile(table[2], 1, 1, 1), QStringLiteral("https://c.relief.test/1/1/1.png"));
    EXPECT_EQ(carte::fond_de(QStringLiteral("relief"), table)->url, table[2].url);
    // An unknown code comes back as an empty optional, so callers have to test the result before
    // reading it.
    EXPECT_FALSE(carte::fond_de(QStringLiteral("mer"), table).has_value());
}

TEST(Projection, AuxBordsDuMonde) {
    // Clamped to the band, whose limit has eight decimals: a hair outside the world.
    const auto [xn, yn] = carte::en_tuiles(90, 0, 1);
    EXPECT_LT(yn, 0.0);
    EXPECT_GT(yn, -1e-9);
    EXPECT_DOUBLE_EQ(xn, 1.0);
    // The south edge mirrors the north one: at zoom 1 the world is 2 tiles high, and y ends just
    // past 2. Code that takes the whole part of y as a row must therefore expect -1 or 2 here.
    const auto [xs, ys] = carte::en_tuiles(-90, 0, 1);
    EXPECT_GT(ys, 2.0);
    EXPECT_LT(ys, 2.0 + 1e-9);
    (void)xs;
    EXPECT_DOUBLE_EQ(carte::en_tuiles(0, 180, 3).first, 8.0);  // x = n, not 0
    // Longitude is neither clamped nor wrapped: (-190 + 180) / 360 stays a negative tile
    // coordinate, which lets a view run past the antimeridian.
    EXPECT_DOUBLE_EQ(carte::en_tuiles(0, -190, 0).first, -10.0 / 360.0);
    const auto [x0, y0] = carte::en_tuiles(0, 0, 1);
    EXPECT_NEAR(x0, 1.0, 1e-12);
    EXPECT_NEAR(y0, 1.0, 1e-12);
    // Not a number: the top edge, as latitude 90.
    EXPECT_DOUBLE_EQ(carte::en_tuiles(std::numeric_limits<double>::quiet_NaN(), 0, 1).second, yn);

    // Arguments are x, y, zoom, and the result is latitude then longitude. Tile (0, 0) gives its
    // north-west corner; (1, 1) at zoom 0 is the opposite corner of the single tile.
    const auto [la0, lo0] = carte::en_degres(0, 0, 0);
    EXPECT_NEAR(la0, 85.0511287798, 1e-9);
    EXPECT_DOUBLE_EQ(lo0, -180.0);
    const auto [la1, lo1] = carte::en_degres(1, 1, 0);
    EXPECT_NEAR(la1, -85.0511287798, 1e-9);
    EXPECT_DOUBLE_EQ(lo1, 180.0);
    // The two projections are one: the world's pixels are the tile coordinates times 256.
    const QPointF px = carte::vers_pixels(12.6392, -8.0029, 6);
    const auto [tx, ty] = carte::en_tuiles(12.6392, -8.0029, 6);
    EXPECT_DOUBLE_EQ(px.x(), tx * 256);
    EXPECT_DOUBLE_EQ(px.y(), ty * 256);
}

TEST(Projection, MetresParPixel) {
    EXPECT_DOUBLE_EQ(carte::metres_par_pixel(0, 0), 156543.03392);
    // The resolution shrinks with the cosine of the latitude, and cos 60° is one half.
    EXPECT_NEAR(carte::metres_par_pixel(60, 5), carte::metres_par_pixel(0, 5) / 2, 1e-9);
    // Each zoom level halves the size of a pixel: 2 to the power 17 is 131072.
    EXPECT_DOUBLE_EQ(carte::metres_par_pixel(0, 17), 156543.03392 / 131072);
}

TEST(Projection, TuileSource) {
    struct Cas {
        const char* fond;
        carte::Tuile tuile;
        carte::Source attendu;
    };
    // Past the native zoom, the coordinates are divided by 2 per extra level and the remainder
    // places the cut-out. Satellite at 19 is 5 levels past 14: 65432 / 32 gives row 2044,
    // remainder 24, and with pieces of 256 / 32 = 8 pixels the offset is 24 * 8 = 192. At or below
    // the native zoom the whole 256-pixel tile is used, and the tile's place on screen (5, 7)
    // plays no part.
    const Cas cas[] = {
        {"satellite", {19, 123456, 65432, 0, 0}, {14, 3858, 2044, 0, 192, 8}},
        {"relief", {19, 1000, 1001, 0, 0}, {17, 250, 250, 0, 64, 64}},
        {"satellite", {15, 7717, 4088, 0, 0}, {14, 3858, 2044, 128, 0, 128}},
        {"satellite", {14, 3858, 2044, 5, 7}, {14, 3858, 2044, 0, 0, 256}},
        {"relief", {12, 1, 2, 0, 0}, {12, 1, 2, 0, 0, 256}},
        {"plan", {19, 300, 301, 0, 0}, {19, 300, 301, 0, 0, 256}},
    };
    for (const Cas& c : cas) EXPECT_EQ(carte::source(fond(c.fond), c.tuile), c.attendu) << c.fond << " " << c.tuile.z;
}

}  // namespace
