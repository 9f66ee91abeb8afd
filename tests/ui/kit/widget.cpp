// CTest label: carte_ecran
// The map widget and its full-screen page, driven by keys and clicks: the attribution follows the
// base map, the zoom buttons stop at their bounds, the page is a window of 880 × 640 that gives
// its state back however it closes, and relays a chosen position at once.
#include "tuiles_servies.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using carte::Carte;
using carte::PageCarte;

namespace {

// Shared start position. The tests pass latitude first, and the pairs returned by `centre()` and
// `epingle()` are read in that same order.
const double LAT = 12.6392, LON = -8.0029;

// Finds the page through Qt's list of top-level windows, since a click on the enlarge button hands
// the test no pointer. The visibility check skips a page that is closed but not yet deleted.
// Returns null when none is showing, so callers assert before using the result.
PageCarte* page_ouverte() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<PageCarte*>(w); p && p->isVisible()) return p;
    return nullptr;
}

}  // namespace

TEST(WidgetCarte, la_mention_suit_le_fond_choisi) {
    Carte c;
    c.show();
    EXPECT_EQ(c.mention->text(), QStringLiteral("© OpenStreetMap (ODbL)"));
    EXPECT_EQ(c.mention->objectName(), QStringLiteral("SousTitre"));
    EXPECT_EQ(c.choix_fond->count(), 3);
    ASSERT_NE(c.bouton_agrandir, nullptr);
    EXPECT_EQ(c.bouton_agrandir->accessibleName(), QStringLiteral("Agrandir la carte"));
    c.poser_epingle(LAT, LON, true);
    // Taken after the pin is placed, so that only the change of base map can make the later
    // comparison differ.
    const carte::Vue vue = c.vue();
    c.choix_fond->setFocus();
    // On a focused combo box, Down moves to the next entry without opening the list, here from
    // "plan" to "satellite"; Up then goes back.
    QTest::keyClick(c.choix_fond, Qt::Key_Down);
    EXPECT_EQ(c.fond().code, QStringLiteral("satellite"));
    EXPECT_EQ(c.mention->text(), QStringLiteral("Sentinel-2 cloudless 2016 par EOX (CC BY 4.0)"));
    EXPECT_EQ(c.vue(), vue);
    EXPECT_TRUE(c.epingle());
    QTest::keyClick(c.choix_fond, Qt::Key_Up);
    EXPECT_EQ(c.fond().code, QStringLiteral("plan"));
    EXPECT_EQ(c.mention->text(), QStringLiteral("© OpenStreetMap (ODbL)"));
}

TEST(WidgetCarte, les_boutons_de_zoom_et_leurs_bornes) {
    Carte c;
    c.show();
    struct Cas {
        int depart;
        // A pointer to member lets the table name a button before any click; `c.*k.bouton`
        // resolves it on the map under test.
        QPushButton* Carte::*bouton;
        int arrivee;
    };
    // The first two cases press against a bound: minus at 1 stays at 1 and plus at 19 stays at 19.
    // The other two move one step from 6, to 7 and to 5.
    for (const Cas& k : {Cas{1, &Carte::bouton_moins, 1}, Cas{19, &Carte::bouton_plus, 19},
                         Cas{6, &Carte::bouton_plus, 7}, Cas{6, &Carte::bouton_moins, 5}}) {
        c.centrer(LAT, LON, k.depart);
        const carte::Vue avant = c.vue();
        QTest::mouseClick(c.*k.bouton, Qt::LeftButton);
        EXPECT_EQ(c.zoom(), k.arrivee) << k.depart;
        // At a bound the whole view must be unchanged, so a refused zoom may not shift the centre
        // either.
        if (k.depart == k.arrivee) {
            EXPECT_EQ(c.vue(), avant);
        }
    }
}

TEST(PageCarte, une_fenetre_de_880_sur_640_qui_rend_son_etat_a_sa_fermeture) {
    enum class Fin { reduire, entree, echap };
    // Each way of closing gets a fresh map and page, so no state carries over from one to the
    // next.
    for (const Fin fin : {Fin::reduire, Fin::entree, Fin::echap}) {
        Carte origine;
        origine.resize(500, 400);
        origine.show();
        origine.poser_enceintes({carte::Enceinte{LAT, LON, 120, QStringLiteral("A")}});
        origine.poser_points({carte::Point{.identifiant = QStringLiteral("p"), .lat = LAT, .lon = LON + 0.001}});
        origine.eclairer(QStringLiteral("p"));
        QTest::mouseClick(origine.bouton_agrandir, Qt::LeftButton);
        PageCarte* page = page_ouverte();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->size(), QSize(880, 640));
        // The enlarged map has no enlarge button of its own, so a page cannot open another. Code
        // that uses this pointer must allow for null.
        EXPECT_EQ(page->carte->bouton_agrandir, nullptr);
        EXPECT_EQ(page->carte->points(), origine.points());
        EXPECT_EQ(page->carte->eclaire(), QStringLiteral("p"));
        EXPECT_EQ(page->carte->zoom(), origine.zoom());
        EXPECT_NEAR(page->carte->centre().first, origine.centre().first, 1e-9);
        // Two steps in and a choice of base map, in the page.
        QTest::mouseClick(page->carte->bouton_plus, Qt::LeftButton);
        QTest::mouseClick(page->carte->bouton_plus, Qt::LeftButton);
        page->carte->choix_fond->setFocus();
        QTest::keyClick(page->carte->choix_fond, Qt::Key_Down);
        // Zoom and centre are read before closing, because the page deletes itself afterwards and
        // its map goes with it.
        const int zoom = page->carte->zoom();
        const auto centre = page->carte->centre();
        QPointer<PageCarte> garde(page);
        if (fin == Fin::reduire) {
            QPushButton* reduire = nullptr;
            // The button is found by its visible label, so rewording that label makes the
            // assertion below fail.
            for (QPushButton* b : page->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("Réduire")) reduire = b;
            ASSERT_NE(reduire, nullptr);
            QTest::mouseClick(reduire, Qt::LeftButton);
        } else {
            // The key goes to the page itself, not to the combo box focused above, so it is the
            // page's own handling that is tested.
            QTest::keyClick(page, fin == Fin::entree ? Qt::Key_Return : Qt::Key_Escape);
        }
        EXPECT_EQ(origine.zoom(), zoom);
        // A millionth of a degree of latitude is about 11 cm on the ground.
        EXPECT_NEAR(origine.centre().first, centre.first, 1e-6);
        EXPECT_NEAR(origine.centre().second, centre.second, 1e-6);
        EXPECT_EQ(origine.fond().code, QStringLiteral("satellite"));
        EXPECT_EQ(origine.mention->text(), QStringLiteral("Sentinel-2 cloudless 2016 par EOX (CC BY 4.0)"));
        EXPECT_EQ(origine.eclaire(), QStringLiteral("p"));
        // Its own size kept.
        EXPECT_EQ(origine.vue().largeur, origine.toile->width());
        // Deferred deletions are not delivered by ordinary event processing here, so each poll
        // flushes them explicitly. The guard turning null proves the page was destroyed, not
        // merely hidden.
        ASSERT_TRUE(soutien::attendre(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return garde.isNull();
            },
            5000));
    }
}

TEST(PageCarte, en_mode_choix_la_position_remonte_aussitot) {
    Carte origine(std::nullopt, true);
    origine.show();
    origine.centrer(LAT, LON, 15);
    // The spy listens to the origin while the click lands on the page's map, so a count of 1 shows
    // that the signal was relayed, and only once.
    QSignalSpy choisies(&origine, &Carte::position_choisie);
    QTest::mouseClick(origine.bouton_agrandir, Qt::LeftButton);
    PageCarte* page = page_ouverte();
    ASSERT_NE(page, nullptr);
    // The click point is computed from the canvas size, so the layout must have settled first.
    ASSERT_TRUE(soutien::attendre([&] { return page->carte->toile->width() > 400; }, 5000));
    // Off centre on purpose: on a canvas of 800 × 500 this is (430, 230), which cannot be confused
    // with the view's centre.
    const QPoint ici(page->carte->toile->width() / 2 + 30, page->carte->toile->height() / 2 - 20);
    QTest::mouseClick(page->carte->toile, Qt::LeftButton, {}, ici);
    ASSERT_EQ(choisies.count(), 1);
    ASSERT_TRUE(page->carte->epingle());
    EXPECT_DOUBLE_EQ(choisies.at(0).at(0).toDouble(), page->carte->epingle()->first);
    EXPECT_DOUBLE_EQ(choisies.at(0).at(1).toDouble(), page->carte->epingle()->second);
    // The origin's own pin moves when the page closes.
    EXPECT_FALSE(origine.epingle());
    QTest::keyClick(page, Qt::Key_Escape);
    ASSERT_TRUE(origine.epingle());
    EXPECT_DOUBLE_EQ(origine.epingle()->first, choisies.at(0).at(0).toDouble());
}

TEST(PageCarte, les_tuiles_d_un_dossier_donne_apres_coup_un_glisser_et_un_point_releve) {
    essai_carte::TuilesServies tuiles;
    Carte origine;
    // Set after construction and before the page opens, so the page has to take the origin's
    // current folder.
    origine.toile->dossier = tuiles.racine();
    origine.centrer(LAT, LON, 15);
    origine.poser_points({carte::Point{.identifiant = QStringLiteral("p"), .lat = LAT, .lon = LON}}, {}, false);
    origine.show();
    QSignalSpy cliques(&origine, &Carte::point_clique);
    QTest::mouseClick(origine.bouton_agrandir, Qt::LeftButton);
    PageCarte* page = page_ouverte();
    ASSERT_NE(page, nullptr);
    Carte* grande = page->carte;
    EXPECT_EQ(grande->toile->dossier, tuiles.racine());
    ASSERT_TRUE(soutien::attendre([&] { return grande->toile->width() > 500; }, 5000));
    // The tile under the centre comes through the page's own loader into the same folder.
    const auto [cx, cy] = carte::en_tuiles(LAT, LON, 15);
    // The fractional tile coordinates are cut to their whole part, which gives the column and row
    // of the tile holding the position.
    const carte::CleTuile centrale{QStringLiteral("plan"), 15, static_cast<int>(cx), static_cast<int>(cy)};
    ASSERT_TRUE(soutien::attendre(
        [&] {
            // `repaint()` paints immediately, so each poll runs the drawing code before asking
            // whether the tile is in memory.
            grande->toile->repaint();
            return grande->toile->en_memoire(centrale);
        },
        20000));
    EXPECT_TRUE(QFileInfo::exists(tuiles.fichier(centrale.z, centrale.x, centrale.y)));
    // A click on the point is the origin's at once.
    const QPoint point = grande->point_de(LAT, LON).toPoint();
    QTest::mouseClick(grande->toile, Qt::LeftButton, {}, point);
    ASSERT_EQ(cliques.count(), 1);
    EXPECT_EQ(cliques.at(0).at(0).toString(), QStringLiteral("p"));
    // A drag of 40 pixels to the left, then Escape: the origin is centred where the page was.
    const carte::Vue avant = grande->vue();
    // Pressed 60 pixels right of and below the point, so the drag does not start on it.
    QTest::mousePress(grande->toile, Qt::LeftButton, {}, point + QPoint(60, 60));
    QTest::mouseMove(grande->toile, point + QPoint(40, 60));
    QTest::mouseMove(grande->toile, point + QPoint(20, 60));
    QTest::mouseRelease(grande->toile, Qt::LeftButton, {}, point + QPoint(20, 60));
    // The pointer goes from +60 to +40 to +20, two moves of 20 pixels, and the release adds
    // nothing. The expected view is built from the same two steps because the comparison is exact.
    EXPECT_EQ(grande->vue(), avant.deplacee(-20, 0).deplacee(-20, 0));
    const auto centre = grande->centre();
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_NEAR(origine.centre().first, centre.first, 1e-9);
    EXPECT_NEAR(origine.centre().second, centre.second, 1e-9);
    // Dragging the map left brings land further east to the centre, so the longitude must exceed
    // the starting one. Without this check, a drag that did nothing would satisfy the two
    // comparisons above.
    EXPECT_GT(origine.centre().second, LON);
    EXPECT_EQ(origine.zoom(), 15);
}
