// CTest label: graphiques_genres
// Bars with curves and the curve chart: the value axis sized by stack totals and reaching below
// zero, the scale of large curves with their exact readout, the tints of empty tones (curves after
// the bars), clicks on points, bar value labels never shown; the area under the first curve, the
// legend it leaves, and the area kept when its curve is switched off.
#include "ui/kit/souris.h"

#include <QAreaSeries>
#include <QBarSet>
#include <QLegendMarker>
#include <QLineSeries>
#include <QSignalSpy>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QValueAxis>
#include <gtest/gtest.h>

namespace {

using namespace graphiques;
using namespace essais_barres;
using Trio = series::Serie;

// Returns the first axis that casts to a value axis, or null when the chart has none; the category
// axis fails the cast and is passed over.
QValueAxis* axe_des_valeurs(Toile* vue) {
    for (QAbstractAxis* a : vue->chart()->axes())
        if (auto* v = qobject_cast<QValueAxis*>(a)) return v;
    return nullptr;
}

// Keeps the order of the chart's series, so an index here is the rank of the curve. Bars and the
// area are not QLineSeries and drop out, which lets tests count curves alone.
QList<QLineSeries*> lignes(Toile* vue) {
    QList<QLineSeries*> r;
    for (QAbstractSeries* s : vue->chart()->series())
        if (auto* l = qobject_cast<QLineSeries*>(s)) r << l;
    return r;
}

QAreaSeries* aire_de(Toile* vue) {
    for (QAbstractSeries* s : vue->chart()->series())
        if (auto* a = qobject_cast<QAreaSeries*>(s)) return a;
    return nullptr;
}

// The viewport point over the point `rang` of curve `ligne`.
QPoint sur_le_point(Toile* vue, QLineSeries* ligne, int rang) {
    // Three systems are crossed: the series' values to chart coordinates, those to the scene, then
    // the scene to the viewport, where mouse events are delivered. The series is passed along
    // because its own axes set the scale.
    const QPointF p = vue->chart()->mapToPosition(ligne->at(rang), ligne);
    return vue->mapFromScene(vue->chart()->mapToScene(p));
}

// Counts markers that are shown, not markers that exist: a hidden one stays in the legend's list.
int marqueurs_visibles(Toile* vue) {
    int n = 0;
    for (QLegendMarker* m : vue->chart()->legend()->markers()) n += m->isVisible() ? 1 : 0;
    return n;
}

TEST(BarresEtCourbes, l_axe_suit_les_piles_et_passe_sous_zero) {
    const theme::Theme& th = theme::Theme::actuel();
    // Reads the top from a fresh axis built by the toolkit's own function, so the expected values
    // follow its rounding instead of repeating it here. No chart receives this axis, hence the
    // unique_ptr.
    const auto haut_ordinaire = [&th](double maximum) {
        std::unique_ptr<QValueAxis> a(_axe_valeurs(maximum, th));
        return a->max();
    };
    {
        // Category a totals 5 + 3 = 8 and b only 7, since B has no second value: a short series
        // adds nothing to the stack, and the axis is sized for 8.
        std::unique_ptr<Toile> vue(barres_et_courbes({"a", "b"}, {Trio{"A", {5, 7}, ""}, Trio{"B", {3}, ""}}, {}, {},
                                                     nullptr, {}, HAUTEUR, true));
        EXPECT_NE(qobject_cast<QStackedBarSeries*>(vue->chart()->series().value(0)), nullptr);
        EXPECT_EQ(axe_des_valeurs(vue.get())->max(), haut_ordinaire(8));
        EXPECT_EQ(axe_des_valeurs(vue.get())->min(), 0.0);
    }
    {
        // Totals 15 and 6 over a largest single value of 10: the axis follows the stack.
        ASSERT_NE(haut_ordinaire(15), haut_ordinaire(10));
        std::unique_ptr<Toile> empilee(barres_et_courbes({"a", "b"}, {Trio{"A", {5, 6}, ""}, Trio{"B", {10}, ""}}, {},
                                                         {}, nullptr, {}, HAUTEUR, true));
        EXPECT_EQ(axe_des_valeurs(empilee.get())->max(), haut_ordinaire(15));
        // The same figures side by side: no total counts, only the largest single value, 10.
        std::unique_ptr<Toile> cote(barres_et_courbes({"a", "b"}, {Trio{"A", {5, 6}, ""}, Trio{"B", {10}, ""}}));
        EXPECT_EQ(axe_des_valeurs(cote.get())->max(), haut_ordinaire(10));
    }
    {
        std::unique_ptr<Toile> vue(
            barres_et_courbes({"a"}, {Trio{"A", {5}, ""}, Trio{"B", {-3}, ""}}, {}, {}, nullptr, {}, HAUTEUR, true));
        // Opposite signs are not netted. The axis must hold -3 × 1.18 = -3.54 and 5 × 1.18 = 5.9,
        // whereas a net total of 2 would leave the top of the positive bar outside.
        EXPECT_LE(axe_des_valeurs(vue.get())->min(), -3 * 1.18);
        EXPECT_GE(axe_des_valeurs(vue.get())->max(), 5 * 1.18);
    }
    {
        // All negative: from the lowest value × 1.18 up to at least 1.18.
        std::unique_ptr<Toile> vue(barres_et_courbes({"a", "b"}, {Trio{"A", {-4, -2}, ""}}));
        EXPECT_LE(axe_des_valeurs(vue.get())->min(), -4 * 1.18);
        EXPECT_GE(axe_des_valeurs(vue.get())->max(), 1.18);
    }
    {
        // A percentage within its bounds runs to 100; 104 keeps the ordinary axis.
        std::unique_ptr<Toile> borne(barres_et_courbes({"a"}, {Trio{"Taux", {40}, ""}}, {}, {}, nullptr, " %"));
        EXPECT_EQ(axe_des_valeurs(borne.get())->max(), 100.0);
        std::unique_ptr<Toile> libre(barres_et_courbes({"a"}, {Trio{"Taux", {104}, ""}}, {}, {}, nullptr, " %"));
        EXPECT_EQ(axe_des_valeurs(libre.get())->max(), haut_ordinaire(104));
    }
}

TEST(BarresEtCourbes, une_grande_courbe_en_milliers_et_sa_valeur_exacte) {
    polices();
    auto vue = montree(barres_et_courbes({"Janvier", "Février", "Mars"}, {},
                                         {Trio{"Solde", {120000, 45000.5, -30000}, ""}}, {}, nullptr, " F"),
                       640, 360);
    QValueAxis* y = axe_des_valeurs(vue.get());
    EXPECT_EQ(y->titleText(), "en milliers F");
    // Set from −35.4 to 141.6, then on round steps that keep both.
    EXPECT_LE(y->min(), -35.4);
    // The far bounds are twice the near ones (35.4 and 70.8, 141.6 and 283.2): rounding to even
    // steps may widen the axis, but not double it.
    EXPECT_GT(y->min(), -70.8);
    EXPECT_GE(y->max(), 141.6);
    EXPECT_LT(y->max(), 283.2);
    QLineSeries* ligne = lignes(vue.get()).value(0);
    ASSERT_NE(ligne, nullptr);
    // The points themselves are divided by 1000, so 120000 is plotted at 120; anything that reads
    // a value back from a point gets thousands, not francs.
    EXPECT_DOUBLE_EQ(ligne->at(0).y(), 120.0);
    // The copied figures stay in full units, with a decimal point, and two decimals only where the
    // amount is not whole.
    EXPECT_EQ(vue->tsv, "\tSolde\nJanvier\t120000\nFévrier\t45000.50\nMars\t-30000");
    QTest::mouseMove(vue->viewport(), sur_le_point(vue.get(), ligne, 1));
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
    // The point sits at 45.0005 thousand, yet the readout gives the whole amount to the cent, with
    // a narrow no-break space between the digit groups.
    EXPECT_EQ(QToolTip::text(), _bulle_html(QString::fromUtf8("Février · Solde : 45\u202F000,50 F")));
    // The tooltip is shared by the whole application: left open, it could satisfy a later wait on
    // isVisible() with this text.
    QToolTip::hideText();
}

TEST(BarresEtCourbes, teintes_des_tons_vides_et_etiquettes_jamais_montrees) {
    polices();
    const theme::Theme& th = theme::Theme::actuel();
    // One set of bars and two curves draw on a single run of three tints: the bars take rank 0,
    // the curves ranks 1 and 2.
    const QStringList teintes = _teintes(th, 3);
    auto vue = montree(
        barres_et_courbes({"a", "b"}, {Trio{"Dû", {4, 5}, ""}}, {Trio{"Payé", {1, 2}, ""}, Trio{"Reste", {3, 3}, ""}}),
        900, 360);
    auto* barres_ = qobject_cast<QAbstractBarSeries*>(vue->chart()->series().value(0));
    ASSERT_NE(barres_, nullptr);
    EXPECT_EQ(barres_->barSets().value(0)->color(), theme::couleur(teintes.at(0)));
    ASSERT_EQ(lignes(vue.get()).size(), 2);
    EXPECT_EQ(lignes(vue.get())[0]->pen().color(), theme::couleur(teintes.at(1)));
    EXPECT_EQ(lignes(vue.get())[1]->pen().color(), theme::couleur(teintes.at(2)));
    // Wide, two categories: the view would show the labels of an ordinary bar series.
    EXPECT_FALSE(barres_->isLabelsVisible());
    EXPECT_EQ(vue->tsv, "\tDû\tPayé\tReste\na\t4\t1\t3\nb\t5\t2\t3");
    // A curve's own tone is kept, the next one still takes its rank's tint.
    std::unique_ptr<Toile> tons(
        barres_et_courbes({"a"}, {Trio{"Dû", {4}, ""}}, {Trio{"Payé", {1}, "erreur"}, Trio{"Reste", {3}, ""}}));
    EXPECT_EQ(lignes(tons.get())[0]->pen().color(), theme::couleur(th.erreur));
    // Rank 2, not rank 1: a curve with its own tone still uses up its place in the run.
    EXPECT_EQ(lignes(tons.get())[1]->pen().color(), theme::couleur(teintes.at(2)));
}

TEST(BarresEtCourbes, un_point_nomme_la_categorie_la_plus_proche) {
    const QStringList l{"a", "b", "c", "d", "e"};
    // Ties go to the even rank: 2.5 gives c (rank 2) and 3.5 gives e (rank 4). -0.6 and 4.6 round
    // to -1 and 5, outside the five labels, and give an empty text. 1e300 fits in no int, so the
    // range has to be checked before any conversion.
    const std::pair<double, QString> cas[] = {{2.5, "c"}, {3.5, "e"}, {2.49, "c"}, {0.0, "a"},
                                              {-0.6, ""}, {4.6, ""},  {1e300, ""}};
    for (const auto& [x, attendu] : cas) EXPECT_EQ(_libelle_du_point(l, x), attendu) << x;
    polices();
    auto vue = montree(barres_et_courbes(l, {}, {Trio{"Moyenne", {10, 12, 9, 14, 11}, ""}}), 640, 360);
    vue->rendre_cliquable();
    QSignalSpy clics(vue.get(), &Toile::clic);
    cliquer(vue.get(), sur_le_point(vue.get(), lignes(vue.get())[0], 3));
    ASSERT_EQ(clics.count(), 1);
    EXPECT_EQ(clics.at(0).at(0).toString(), "d");
    // A point on a curve fills only the first argument of the signal, its category; the second
    // stays empty.
    EXPECT_EQ(clics.at(0).at(1).toString(), QString());
}

TEST(Courbe, l_aire_sous_la_premiere_courbe) {
    polices();
    {
        auto vue = montree(courbe({"1", "2", "3"}, {Trio{"Solde", {5, 8, 6}, ""}}, {}, nullptr, " F", true));
        QAreaSeries* aire = aire_de(vue.get());
        ASSERT_NE(aire, nullptr);
        QLineSeries* ligne = lignes(vue.get()).value(0);
        QColor attendu = ligne->pen().color();
        // QColor stores a rounded alpha, so whole colours are compared rather than alphaF() with
        // 0.18.
        attendu.setAlphaF(0.18);
        EXPECT_EQ(aire->brush().color(), attendu);
        EXPECT_EQ(aire->pen().style(), Qt::NoPen);
        // With no lower series, Qt fills from the curve down to the horizontal axis.
        EXPECT_EQ(aire->lowerSeries(), nullptr);
        // Compared as pointers: the view must hold the very line that bounds the area, so that
        // changing it moves the fill. Its points are then compared by value with those of the
        // drawn curve.
        ASSERT_EQ(vue->haut_de_l_aire, aire->upperSeries());
        EXPECT_EQ(vue->haut_de_l_aire->points(), ligne->points());
        // A single curve over its area needs no legend; the same curve without an area keeps one,
        // with one entry, as the next block checks.
        EXPECT_FALSE(vue->chart()->legend()->isVisible());
    }
    {
        auto sans = montree(courbe({"1", "2"}, {Trio{"Solde", {5, 8}, ""}}));
        EXPECT_EQ(aire_de(sans.get()), nullptr);
        EXPECT_TRUE(sans->chart()->legend()->isVisible());
        EXPECT_EQ(marqueurs_visibles(sans.get()), 1);
        // An area asked for without any curve is simply not drawn, and the view's pointer to its
        // upper line stays null.
        std::unique_ptr<Toile> rien(courbe({"1", "2"}, {}, {}, nullptr, {}, true));
        EXPECT_EQ(aire_de(rien.get()), nullptr);
        EXPECT_EQ(rien->haut_de_l_aire, nullptr);
    }
}

TEST(Courbe, deux_courbes_et_l_aire_qui_reste) {
    polices();
    auto vue = montree(
        courbe({"1", "2", "3"}, {Trio{"Solde", {5, 8, 6}, ""}, Trio{"Prévu", {4, 4, 4}, ""}}, {}, nullptr, {}, true),
        640, 360);
    ASSERT_NE(aire_de(vue.get()), nullptr);
    EXPECT_TRUE(vue->chart()->legend()->isVisible());
    // The chart holds three series, two lines and an area, but the legend shows two entries: the
    // area's marker is hidden.
    EXPECT_EQ(marqueurs_visibles(vue.get()), 2);
    // A negative x means the entry was not found; stopping there avoids a click at a meaningless
    // place.
    const QPoint entree = sur_la_legende(vue.get(), "Solde");
    ASSERT_GE(entree.x(), 0);
    cliquer(vue.get(), entree);
    // The same pointer serves after both clicks: switching a curve off hides its series, it does
    // not remove or rebuild it.
    QLineSeries* premiere = lignes(vue.get()).value(0);
    ASSERT_TRUE(QTest::qWaitFor([premiere] { return !premiere->isVisible(); }));
    EXPECT_TRUE(aire_de(vue.get())->isVisible());
    // Qt hides the marker of a hidden series by default; here it has to stay, or nothing would be
    // left to click to bring the curve back.
    EXPECT_EQ(marqueurs_visibles(vue.get()), 2);
    // The entry is located again because the legend may have been laid out anew since the first
    // click.
    cliquer(vue.get(), sur_la_legende(vue.get(), "Solde"));
    EXPECT_TRUE(QTest::qWaitFor([premiere] { return premiere->isVisible(); }));
}

}  // namespace
