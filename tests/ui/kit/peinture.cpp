// CTest label: carte_ecran
// The canvas's picture, rendered into an image: the text of an empty map, the points' radii, the
// hit square, the dark veil over light tiles; and the mouse on a shown canvas.
#include "tuiles_servies.h"

#include "soutien/theme_pose.h"
#include "ui/kit/widgets.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using carte::Toile;
using essai_carte::TuilesServies;

namespace {

// Every canvas centred here at 400 × 300 draws this place at pixel (200, 150); the click offsets
// below count from there.
const double LAT = 12.6392, LON = -8.0029;

// The image takes its size from the canvas's view, not from the widget, and the canvas need not be
// shown. It is filled first because a new QImage holds undefined pixels, and two pictures could
// not be compared if some were left unpainted.
QImage rendu(Toile& t) {
    QImage image(t.vue.largeur, t.vue.hauteur, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    t.render(&image);
    return image;
}

// What an empty canvas of 400 × 300 shows with `texte`: its background and the text centred.
QImage attendu(const Toile& t, const QString& texte) {
    // The theme is read at the call, so the expected picture holds only while the theme the canvas
    // is painted under stays in force.
    const theme::Theme& th = theme::Theme::actuel();
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The comparison with this picture is exact, so the render hint, both colours, the font and
    // the alignment must all match what the canvas paints. A change to its empty state has to be
    // carried over here.
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), widgets::couleur(th.fond_creux));
    p.setPen(widgets::couleur(th.texte_faible));
    p.setFont(t.font());
    p.drawText(image.rect(), Qt::AlignCenter, texte);
    return image;
}

// The gap is allowed on each channel apart, which absorbs the blended edge of a ring: with 12, a
// channel of 240 accepts 228 and refuses 227. Alpha is not compared.
bool proches(QColor a, QColor b, int ecart = 12) {
    return std::abs(a.red() - b.red()) <= ecart && std::abs(a.green() - b.green()) <= ecart &&
           std::abs(a.blue() - b.blue()) <= ecart;
}

}  // namespace

TEST(PeintureDeLaToile, le_texte_d_une_carte_sans_tuile) {
    const QString HORS_LIGNE = QStringLiteral("Hors ligne : ce coin de carte n'a pas encore été vu.\n"
                                              "Les coordonnées se saisissent à la main.");
    const QString CHARGEMENT = QStringLiteral("Chargement de la carte…");
    const QString INDISPONIBLE = QStringLiteral("Carte indisponible.");
    QTemporaryDir vide;
    struct Cas {
        bool hors_ligne;
        bool telecharger;
        bool dossier;
        QString texte;
    };
    // Offline wins over the two other settings, as the first two cases show with both set and with
    // neither. Online, the loading text needs downloading and a folder together; with either one
    // alone the map is unavailable.
    for (const Cas& c :
         {Cas{true, true, true, HORS_LIGNE}, Cas{true, false, false, HORS_LIGNE}, Cas{false, true, true, CHARGEMENT},
          Cas{false, true, false, INDISPONIBLE}, Cas{false, false, true, INDISPONIBLE}}) {
        Toile t(c.dossier ? std::optional<QString>(vide.path()) : std::nullopt, false, c.telecharger);
        t.resize(400, 300);
        t.hors_ligne = c.hors_ligne;
        EXPECT_EQ(rendu(t), attendu(t, c.texte)) << c.texte.toStdString();
        // The counter-check: the picture must differ from one with another text, or the equality
        // above would also hold for texts that leave no mark in the image.
        EXPECT_NE(rendu(t), attendu(t, INDISPONIBLE == c.texte ? CHARGEMENT : INDISPONIBLE));
    }
}

TEST(PeintureDeLaToile, le_point_eclaire_a_un_rayon_de_9_les_autres_de_7) {
    Toile t(std::nullopt, false, true);
    t.resize(400, 300);
    // The view must have its size and centre before position() turns a pixel into coordinates
    // below.
    t.centrer(LAT, LON, 16);
    // The point at (100, 60), away from the text of the empty map; the pixel from 109 to 110 lies
    // on the ring of radius 9 only, the one from 107 to 108 on the ring of radius 7.
    const auto [lat, lon] = t.vue.position(100, 60);
    const QString ok = QStringLiteral("ok");
    t.poser_points({carte::Point{.identifiant = QStringLiteral("p"), .lat = lat, .lon = lon, .ton = ok}}, {}, false);
    const QColor encre = widgets::couleur(widgets::couleurs_du_ton(QStringLiteral("ok")).first);
    const QColor fond = widgets::couleur(theme::Theme::actuel().fond_creux);
    const QImage simple = rendu(t);
    EXPECT_TRUE(proches(simple.pixelColor(107, 60), encre));
    // Unlit, the pixel 9 to 10 away is still background, so the ink found there after lighting can
    // only come from the wider ring.
    EXPECT_TRUE(proches(simple.pixelColor(109, 60), fond));
    t.eclairer(QStringLiteral("p"));
    // The view is set again so that the point is back at (100, 60) whatever lighting it did to the
    // centre.
    t.centrer(LAT, LON, 16);
    const QImage eclaire = rendu(t);
    EXPECT_TRUE(proches(eclaire.pixelColor(109, 60), encre));
    // Pixel 90 spans 90 to 91, which is 9 to 10 left of the point: the mirror of pixel 109.
    EXPECT_TRUE(proches(eclaire.pixelColor(90, 60), encre));
    EXPECT_TRUE(proches(eclaire.pixelColor(111, 60), fond));
}

TEST(PeintureDeLaToile, un_point_touche_a_10_pixels_manque_a_11) {
    // Two points at one place, the second drawn over the first, on a shown canvas.
    const auto toile = [] {
        auto t = std::make_unique<Toile>(std::nullopt, false, true);
        t->resize(400, 300);
        t->centrer(LAT, LON, 16);
        t->poser_points({carte::Point{.identifiant = QStringLiteral("dessous"), .lat = LAT, .lon = LON},
                         carte::Point{.identifiant = QStringLiteral("dessus"), .lat = LAT, .lon = LON}},
                        {}, false);
        t->show();
        return t;
    };
    // A click within 10 pixels of the point reaches the top one, a click past them none: each on a
    // canvas of its own.
    struct Cas {
        QPoint ou;
        bool touche;
    };
    // The point is at (200, 150). An offset of (10, 10) is about 14 pixels away and still hits, so
    // the area is a square and not a disc; 11 on one axis alone is enough to miss.
    for (const Cas& c : {Cas{{210, 160}, true}, Cas{{190, 140}, true}, Cas{{211, 150}, false}, Cas{{200, 139}, false},
                         Cas{{189, 161}, false}}) {
        const auto u = toile();
        QSignalSpy cliques(u.get(), &Toile::point_clique);
        QTest::mouseClick(u.get(), Qt::LeftButton, {}, c.ou);
        EXPECT_EQ(cliques.count(), c.touche ? 1 : 0) << c.ou.x() << "," << c.ou.y();
        // EXPECT_EQ lets the test go on after a failure, so the count is checked again before the
        // first signal is read.
        if (c.touche && cliques.count() == 1) {
            EXPECT_EQ(cliques.at(0).at(0).toString(), QStringLiteral("dessus"));
        }
    }
    // A click at 10 pixels lights the point, at 11 not.
    const auto une = toile();
    Toile& t = *une;
    QSignalSpy cliques(&t, &Toile::point_clique);
    QTest::mouseClick(&t, Qt::LeftButton, {}, QPoint(211, 150));
    EXPECT_EQ(cliques.count(), 0);
    EXPECT_TRUE(t.eclaire.isEmpty());
    // The offset is (10, -10), another corner of the square. The miss before it left nothing lit,
    // so the lit point comes from this click.
    QTest::mouseClick(&t, Qt::LeftButton, {}, QPoint(210, 140));
    ASSERT_EQ(cliques.count(), 1);
    EXPECT_EQ(cliques.at(0).at(0).toString(), QStringLiteral("dessus"));
    EXPECT_EQ(t.eclaire, QStringLiteral("dessus"));
}

TEST(PeintureDeLaToile, les_tuiles_claires_voilees_en_theme_sombre) {
    TuilesServies tuiles;
    const QColor claire(0xf0, 0xf0, 0xf0);
    struct Cas {
        const char* mode;
        const char* fond;
        bool voile;
    };
    // The veil needs both the dark theme and the plan: the same light tile stays as it is in the
    // light theme, and in the dark theme under the satellite base.
    for (const Cas& c : {Cas{"sombre", "plan", true}, Cas{"clair", "plan", false}, Cas{"sombre", "satellite", false}}) {
        // The theme is set before the canvas exists and stays in scope through the render and the
        // reading of the veil's colour.
        soutien::ThemePose pose(QLatin1String(c.mode));
        Toile t(tuiles.racine(), false, false);
        t.resize(400, 300);
        t.poser_fond(*carte::fond_de(QLatin1String(c.fond)));
        t.centrer(LAT, LON, 12);
        // The tiles to serve follow from the canvas's size, base and centre, so those are set
        // first, and every tile must be in place before the picture is taken.
        for (const carte::Source& s : essai_carte::sources_de(t)) ASSERT_TRUE(tuiles.poser(s.z, s.x, s.y, c.fond));
        const QColor vu = rendu(t).pixelColor(100, 100);
        const QColor voile = widgets::couleur(pose.theme().fond);
        // The tile keeps 55 % and the veil brings 45 %: a channel of 240 under a veil of 30 gives
        // 132 + 13.5, cut to 145. The tolerance of 6 below covers a different rounding.
        const auto melange = [](int a, int b) { return static_cast<int>(a * 0.55 + b * 0.45); };
        const QColor voilee(melange(claire.red(), voile.red()), melange(claire.green(), voile.green()),
                            melange(claire.blue(), voile.blue()));
        EXPECT_TRUE(proches(vu, c.voile ? voilee : claire, 6))
            << c.mode << " " << c.fond << " " << vu.name().toStdString();
    }
}

TEST(GestesDeLaToile, glisser_de_4_pixels_deplace_sans_cliquer_3_pixels_est_un_clic) {
    Toile t(std::nullopt, true, true);
    t.resize(400, 300);
    t.show();
    QSignalSpy choisies(&t, &Toile::position_choisie);
    // A copy, so the later gestures can be compared with the view as it was at the start.
    const carte::Vue avant = t.vue;
    QTest::mousePress(&t, Qt::LeftButton, {}, QPoint(100, 100));
    // The threshold adds both axes: (2, 1) makes 3 and stays a click, while (3, 1) further down
    // makes 4 and drags.
    QTest::mouseMove(&t, QPoint(102, 101));
    QTest::mouseRelease(&t, Qt::LeftButton, {}, QPoint(102, 101));
    ASSERT_EQ(choisies.count(), 1);
    EXPECT_EQ(t.vue, avant);
    ASSERT_TRUE(t.epingle);
    // The pin lands where the button was released, not where it was pressed.
    const auto [lat, lon] = avant.position(102, 101);
    EXPECT_DOUBLE_EQ(t.epingle->first, lat);
    EXPECT_DOUBLE_EQ(t.epingle->second, lon);
    QTest::mousePress(&t, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&t, QPoint(103, 101));
    QTest::mouseRelease(&t, Qt::LeftButton, {}, QPoint(103, 101));
    EXPECT_EQ(choisies.count(), 1);
    // The view moves by the whole way since the press, the pixels before the threshold included;
    // the count above shows that a drag chooses no position.
    EXPECT_EQ(t.vue, avant.deplacee(3, 1));
    // A double click zooms one step in at the cursor.
    QTest::mouseClick(&t, Qt::LeftButton, {}, QPoint(50, 60));
    QTest::mouseDClick(&t, Qt::LeftButton, {}, QPoint(50, 60));
    EXPECT_EQ(t.vue.zoom, avant.zoom + 1);
}
