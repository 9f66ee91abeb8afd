// CTest label: graphiques_barres
// A legend entry switches its series off and on: bars, outlines and value labels transparent,
// swatch and text paled, axes unchanged; the colour survives any number of clicks. A curve's
// entry hides its line and pales its label.
#include "souris.h"

#include <QBarLegendMarker>
#include <QBarSeries>
#include <QLineSeries>
#include <QToolTip>
#include <QValueAxis>
#include <gtest/gtest.h>

namespace {

using namespace graphiques;
using namespace essais_barres;

// Draws charts, sends them mouse events and reads the result back from Qt's own objects: bar sets,
// legend markers, axes and the view's tab-separated text. The clicking tests find the entry's
// position once and click the same point again, so each block of checks depends on how many clicks
// came before it: odd means off, even means on. The bar charts arrive from barres_doubles with
// their legend already wired, while the curve test connects its marker to _basculer_courbe by
// hand. The test of empty and large data sends no events and only inspects what was built.
TEST(LegendeGraphiques, la_legende_eteint_et_rallume_sa_serie) {
    polices();
    const theme::Theme& th = theme::Theme::actuel();
    auto vue = montree(barres_doubles({{"janv.", 500, 300}, {"févr.", 400, 600}}, {"Recettes", "Dépenses"}, {}, nullptr,
                                      " F", {"faible", "ok"}),
                       520, 320);
    // value(0) gives null on an empty list of series, and the cast gives null for another type, so
    // the check below must come before barSets().
    auto* serie = qobject_cast<QBarSeries*>(vue->chart()->series().value(0));
    ASSERT_NE(serie, nullptr);
    QBarSet* recettes = serie->barSets().value(0);
    QBarSet* depenses = serie->barSets().value(1);
    EXPECT_EQ(recettes->color(), theme::couleur(th.texte_faible));
    EXPECT_EQ(depenses->color(), theme::couleur(th.ok));
    EXPECT_EQ(vue->tsv, "\tRecettes\tDépenses\njanv.\t500\t300\nfévr.\t400\t600");
    // Copied before the first click, because color() is transparent while the series is off and
    // could no longer serve as the reference.
    const QColor origine = recettes->color();
    auto* axe = qobject_cast<QValueAxis*>(vue->chart()->axes(Qt::Vertical).value(0));
    const double haut = axe->max();
    auto* marqueur = qobject_cast<QBarLegendMarker*>(vue->chart()->legend()->markers(serie).value(0));
    ASSERT_NE(marqueur, nullptr);
    const QPoint entree = sur_la_legende(vue.get(), "Recettes");
    ASSERT_GE(entree.x(), 0);

    cliquer(vue.get(), entree);
    ASSERT_TRUE(recettes->property("eteint").toBool());
    EXPECT_EQ(recettes->color().alpha(), 0);
    EXPECT_EQ(recettes->borderColor().alpha(), 0);
    EXPECT_EQ(recettes->labelColor().alpha(), 0);
    // The tolerance absorbs rounding: a colour stores its opacity in integer steps, so 0.35 need
    // not come back exactly.
    EXPECT_NEAR(marqueur->brush().color().alphaF(), 0.35, 0.01);
    EXPECT_NEAR(marqueur->labelBrush().color().alphaF(), 0.4, 0.01);
    EXPECT_TRUE(marqueur->isVisible());
    EXPECT_EQ(axe->max(), haut);
    EXPECT_EQ(depenses->color(), theme::couleur(th.ok));

    // Switched off: its bar answers no hover and keeps its colours.
    QToolTip::hideText();
    QTest::mouseMove(vue->viewport(), sur_la_barre(vue.get(), 1, 0));
    // Runs the event loop for 80 ms, so that a tooltip or a hover colour set off by the move has
    // time to appear before the checks that nothing happened.
    QTest::qWait(80);
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_EQ(recettes->borderColor().alpha(), 0);
    // Takes the pointer off the bar, so that the border compared after the next click is not that
    // of a hovered bar.
    QTest::mouseMove(vue->viewport(), QPoint(1, 1));

    cliquer(vue.get(), entree);
    EXPECT_FALSE(recettes->property("eteint").toBool());
    EXPECT_EQ(recettes->color(), origine);
    EXPECT_EQ(recettes->borderColor(), origine);
    EXPECT_EQ(recettes->labelColor(), theme::couleur(th.texte_faible));
    EXPECT_NEAR(marqueur->brush().color().alphaF(), 1.0, 0.01);
    EXPECT_NEAR(marqueur->labelBrush().color().alphaF(), 1.0, 0.01);

    cliquer(vue.get(), entree);
    // Going off a second time must still remember the first colour. name() leaves the opacity out,
    // so the comparison with origine after the last click is the one that covers it.
    EXPECT_EQ(recettes->property("couleur_origine").toString(), origine.name());
    cliquer(vue.get(), entree);
    EXPECT_EQ(recettes->color(), origine);
}

TEST(LegendeGraphiques, barres_doubles_vides_ou_en_millions) {
    const theme::Theme& th = theme::Theme::actuel();
    std::unique_ptr<Toile> vide(barres_doubles({}, {"Attendu", "Encaissé"}));
    EXPECT_EQ(vide->tsv, "\tAttendu\tEncaissé");
    EXPECT_EQ(vide->chart()->legend()->markers().size(), 2);
    EXPECT_EQ(vide->chart()->legend()->property("souple").toBool(), true);
    // The expected bound comes from the axis factory itself, called with a maximum of 0, so the
    // test fixes no number. This axis joins no chart and is freed here.
    std::unique_ptr<QValueAxis> zero(_axe_valeurs(0, th));
    EXPECT_EQ(qobject_cast<QValueAxis*>(vide->chart()->axes(Qt::Vertical).value(0))->max(), zero->max());
    // One scale for both series: a million in either draws both in millions.
    std::unique_ptr<Toile> grand(
        barres_doubles({{"sept.", 1500000, 20000}}, {"Attendu", "Encaissé"}, {}, nullptr, " F"));
    auto* y = qobject_cast<QValueAxis*>(grand->chart()->axes(Qt::Vertical).value(0));
    EXPECT_EQ(y->titleText(), "en millions F");
    const QList<QBarSet*> ensembles = qobject_cast<QBarSeries*>(grand->chart()->series()[0])->barSets();
    // 1,500,000 is drawn as 1.5 and 20,000 as 0.02, while the text below keeps the full amounts.
    EXPECT_DOUBLE_EQ(ensembles[0]->at(0), 1.5);
    EXPECT_DOUBLE_EQ(ensembles[1]->at(0), 0.02);
    EXPECT_EQ(grand->tsv, "\tAttendu\tEncaissé\nsept.\t1500000\t20000");
}

TEST(LegendeGraphiques, la_legende_d_une_courbe_la_cache_et_pale_son_nom) {
    polices();
    const theme::Theme& th = theme::Theme::actuel();
    QChart* c = _graphique(QString(), th);
    auto* ligne = new QLineSeries;
    ligne->setName("Solde");
    *ligne << QPointF(0, 1) << QPointF(1, 3) << QPointF(2, 2);
    // The chart takes ownership of the series. Its default axes and its legend marker both derive
    // from it, so it must be added before either is asked for.
    c->addSeries(ligne);
    c->createDefaultAxes();
    c->legend()->show();
    c->legend()->setLabelColor(theme::couleur(th.texte_faible));
    // As the curve factories wire it.
    QLegendMarker* m = c->legend()->markers(ligne).value(0);
    // The marker is also the connection's context object, so the connection ends with it and the
    // lambda cannot run on a destroyed marker.
    QObject::connect(m, &QLegendMarker::clicked, m, [m, ligne]() { _basculer_courbe(m, ligne); });
    auto vue = montree(_vue(c, th), 420);
    const QPoint entree = sur_la_legende(vue.get(), "Solde");
    ASSERT_GE(entree.x(), 0);
    cliquer(vue.get(), entree);
    EXPECT_FALSE(ligne->isVisible());
    // Qt hides a marker along with its series unless told otherwise, and a hidden entry could not
    // be clicked to bring the curve back.
    EXPECT_TRUE(m->isVisible());
    EXPECT_NEAR(m->labelBrush().color().alphaF(), 0.4, 0.01);
    cliquer(vue.get(), entree);
    EXPECT_TRUE(ligne->isVisible());
    EXPECT_NEAR(m->labelBrush().color().alphaF(), 1.0, 0.01);
}

}  // namespace
