// CTest label: carte_tuiles
// The map view: zoom bounds and the point kept under the cursor, drags, and the tiles that cover
// a frame, across the antimeridian too.
#include "regles/terrain/mercator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using carte::Tuile;
using carte::Vue;

TEST(Vue, ZoomBorneEtPointGardeSousLeCurseur) {
    const Vue v;
    EXPECT_EQ(v.zoomee(0).zoom, 1);
    EXPECT_EQ(v.zoomee(25).zoom, 19);
    const Vue v19 = v.zoomee(19);
    // 20 is first brought back to 19, which is already the zoom, so the view comes back unchanged.
    EXPECT_EQ(v19.zoomee(20), v19);
    EXPECT_EQ(v.zoomee(6, 10.0, 20.0), v);  // same zoom: the view itself, whatever the pixel
    // The anchor needs both coordinates; with one missing, the zoom is made about the centre.
    const Vue sans_y = v.zoomee(8, 10.0, std::nullopt);
    EXPECT_DOUBLE_EQ(sans_y.lat, v.lat);
    EXPECT_DOUBLE_EQ(sans_y.lon, v.lon);

    const auto [la, lo] = v.position(100, 50);
    EXPECT_NEAR(la, 14.7738, 1e-4);
    EXPECT_NEAR(lo, -10.2002, 1e-4);
    const Vue apres = v.zoomee(7, 100.0, 50.0);
    EXPECT_EQ(apres.zoom, 7);
    const auto [la2, lo2] = apres.position(100, 50);
    EXPECT_NEAR(la2, la, 1e-9);
    EXPECT_NEAR(lo2, lo, 1e-9);
    // Holding the pixel (100, 50) in place means the centre has to move.
    EXPECT_NE(apres.lat, v.lat);
}

TEST(Vue, GlisserEtCentre) {
    const Vue v;
    // Compared within a tolerance, since a drag goes through pixels and back to degrees.
    const Vue retour = v.deplacee(10, 0).deplacee(-10, 0);
    EXPECT_NEAR(retour.lat, v.lat, 1e-9);
    EXPECT_NEAR(retour.lon, v.lon, 1e-9);
    const auto [px, py] = v.pixel(v.lat, v.lon);
    EXPECT_DOUBLE_EQ(px, 200);
    EXPECT_DOUBLE_EQ(py, 150);
    // What was under the pointer before a drag is under it after.
    const auto avant = v.position(120, 80);
    // A drag moves the ground with the pointer: (120 + 30, 80 - 20) is (150, 60).
    const auto [qx, qy] = v.deplacee(30, -20).pixel(avant.first, avant.second);
    EXPECT_NEAR(qx, 150, 1e-6);
    EXPECT_NEAR(qy, 60, 1e-6);
    const Vue c = v.centree(1, 2);
    // Recentring keeps the zoom and frame size unless a zoom is given; resizing keeps the centre.
    EXPECT_EQ(c, (Vue{1, 2, 6, 400, 300}));
    EXPECT_EQ(v.centree(1, 2, 9).redimensionnee(10, 20), (Vue{1, 2, 9, 10, 20}));
}

TEST(Vue, TuilesQuiCouvrentLeCadre) {
    struct Cas {
        const char* nom;
        Vue vue;
        std::vector<Tuile> attendu;
    };
    // Tiles come column by column, west to east, each from top to bottom, with pixel positions cut
    // towards zero (-112.89 gives -112). Columns wrap: at longitude 190 they run 7, 8, 9 and are
    // named 7, 0, 1. Rows outside the world are dropped, as above latitude 89. A far edge exactly
    // on a tile boundary still brings in the next column, and an empty frame yields the tile under
    // its centre.
    const Cas cas[] = {
        {"defaut",
         Vue{},
         {{6, 29, 29, -203, -38},
          {6, 29, 30, -203, 217},
          {6, 30, 29, 52, -38},
          {6, 30, 30, 52, 217},
          {6, 31, 29, 308, -38},
          {6, 31, 30, 308, 217}}},
        {"antimeridien",
         Vue{0, 190, 3, 400, 300},
         {{3, 7, 3, -112, -106},
          {3, 7, 4, -112, 150},
          {3, 0, 3, 143, -106},
          {3, 0, 4, 143, 150},
          {3, 1, 3, 399, -106},
          {3, 1, 4, 399, 150}}},
        {"bord exact",
         Vue{0, 0, 1, 512, 512},
         {{1, 0, 0, 0, 0},
          {1, 0, 1, 0, 256},
          {1, 1, 0, 256, 0},
          {1, 1, 1, 256, 256},
          {1, 0, 0, 512, 0},
          {1, 0, 1, 512, 256}}},
        {"cadre vide", Vue{0.1, 0.1, 1, 0, 0}, {{1, 1, 0, 0, -255}}},
        {"au-dela de la bande", Vue{89, 0, 2, 400, 300}, {{2, 1, 0, -56, 150}, {2, 2, 0, 200, 150}}},
    };
    for (const Cas& c : cas) EXPECT_EQ(c.vue.tuiles(), c.attendu) << c.nom;

    // At zoom 1 the world is 512 pixels wide, so a 1024-pixel frame repeats it: the same tile
    // appears several times, told apart only by its px.
    const auto large = Vue{0, 0, 1, 1024, 300}.tuiles();
    std::vector<int> colonnes, px;
    for (const Tuile& t : large)
        if (t.y == 0) {
            colonnes.push_back(t.x);
            px.push_back(t.px);
        }
    EXPECT_EQ(colonnes, (std::vector<int>{1, 0, 1, 0, 1}));
    EXPECT_EQ(px, (std::vector<int>{0, 256, 512, 768, 1024}));
}

// Unlike tile columns, a point's pixel isn't wrapped: -170 is the same meridian as 190, but lands
// one world width (8 * 256 = 2048 pixels) further left, at 200 - 2048 = -1848.
TEST(Vue, PasDeRepliPourUnPoint) {
    const Vue v{0, 190, 3, 400, 300};
    const auto [x, y] = v.pixel(0, 190);
    EXPECT_NEAR(x, 200, 1e-9);
    EXPECT_NEAR(y, 150, 1e-9);
    const auto [x2, y2] = v.pixel(0, -170);
    EXPECT_NEAR(x2, -1848, 1e-9);
    EXPECT_NEAR(y2, 150, 1e-9);
}

}  // namespace
