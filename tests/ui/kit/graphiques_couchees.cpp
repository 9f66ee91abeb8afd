// CTest label: graphiques_genres
// Lying bars: stacked segments scaled by their totals, side by side by their own values; heights by
// the number of categories; long labels cut and kept distinct, whole in clicks; the first label on
// top and first copied. The distribution: sorted or in the order received, its heights, its
// bounded and signed value axes.
#include "ui/kit/souris.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QSignalSpy>
#include <QToolTip>
#include <QValueAxis>
#include <gtest/gtest.h>

namespace {

using namespace graphiques;
using namespace essais_barres;
using Trio = series::Serie;

// Gives null when there is no vertical axis or when it is not one of categories, which is how
// upright bars are told apart below.
QBarCategoryAxis* axe_couche(Toile* vue) {
    return qobject_cast<QBarCategoryAxis*>(vue->chart()->axes(Qt::Vertical).value(0));
}

// Null for upright bars, whose horizontal axis holds categories; the callers dereference it
// unchecked, so use it on lying charts only.
QValueAxis* axe_x(Toile* vue) { return qobject_cast<QValueAxis*>(vue->chart()->axes(Qt::Horizontal).value(0)); }

// The viewport point over the middle of the lying bar `rang` (counted from the bottom) of the
// first set.
QPoint sur_la_couche(Toile* vue, int rang) {
    // The abstract class covers both the stacked and the side by side series.
    auto* serie = qobject_cast<QAbstractBarSeries*>(vue->chart()->series().value(0));
    const double v = serie->barSets().value(0)->at(rang);
    // The value comes first and the category second, as the bars lie. The first set starts at
    // zero, so half its value is its middle: 6 for a bar of 12. With several sets side by side,
    // `rang` is the middle of the group, not of the first bar.
    const QPointF p = vue->chart()->mapToPosition(QPointF(v / 2, rang), serie);
    // The point goes from chart to scene to viewport, so the view must already be shown and laid
    // out at its size.
    return vue->mapFromScene(vue->chart()->mapToScene(p));
}

TEST(BarresEmpilees, echelle_par_les_piles_et_hauteurs) {
    // Stacked, the total of 1 100 000 calls for millions; side by side, the largest single value
    // is 600 000 and thousands are enough. The last field names a theme colour, empty for one from
    // the palette.
    const std::vector<Trio> deux{Trio{"Espèces", {600000}, ""}, Trio{"Chèques", {500000}, "ok"}};
    std::unique_ptr<Toile> empilee(barres_empilees({"Janvier"}, deux, {}, nullptr, " F", true));
    EXPECT_NE(qobject_cast<QHorizontalStackedBarSeries*>(empilee->chart()->series().value(0)), nullptr);
    EXPECT_EQ(axe_x(empilee.get())->titleText(), "en millions F");
    // The last argument set to false puts the sets side by side instead of stacking them.
    std::unique_ptr<Toile> cote(barres_empilees({"Janvier"}, deux, {}, nullptr, " F", true, false));
    EXPECT_NE(qobject_cast<QHorizontalBarSeries*>(cote->chart()->series().value(0)), nullptr);
    EXPECT_EQ(axe_x(cote.get())->titleText(), "en milliers F");
    const theme::Theme& th = theme::Theme::actuel();
    const QList<QBarSet*> ensembles = qobject_cast<QAbstractBarSeries*>(cote->chart()->series()[0])->barSets();
    EXPECT_EQ(ensembles[0]->color(), theme::couleur(_teintes(th, 2).at(0)));
    EXPECT_EQ(ensembles[1]->color(), theme::couleur(th.ok));
    // The exact values are copied, never the divided ones.
    EXPECT_EQ(empilee->tsv, "\tEspèces\tChèques\nJanvier\t600000\t500000");

    struct Cas {
        int categories, series;
        bool empile;
        int hauteur;
    };
    // The last two rows have no series or no category and both stay at the floor of 240 pixels.
    for (const Cas& c : {Cas{12, 1, true, 402}, Cas{5, 2, false, 330}, Cas{4, 0, true, 240}, Cas{0, 1, true, 240}}) {
        QStringList libelles;
        for (int i = 0; i < c.categories; ++i) libelles << QString::number(i);
        std::vector<Trio> s;
        for (int k = 0; k < c.series; ++k)
            s.push_back(Trio{QString::number(k), std::vector<double>(static_cast<size_t>(c.categories), 3.0), ""});
        std::unique_ptr<Toile> vue(barres_empilees(libelles, s, {}, nullptr, {}, true, c.empile));
        EXPECT_EQ(vue->minimumHeight(), c.hauteur) << c.categories << " × " << c.series;
        // A series is read even for the empty rows, so a chart without data must still hold one.
        // Lying segments carry no value labels.
        EXPECT_FALSE(qobject_cast<QAbstractBarSeries*>(vue->chart()->series()[0])->isLabelsVisible());
    }
    // Counts read on whole ticks ("0 2 4", never "0,0 2,0"); halves and amounts keep their decimals.
    const std::vector<Trio> comptes{Trio{"Absences", {2, 1}, ""}, Trio{"Retards", {1, 3}, ""}};
    std::unique_ptr<Toile> entiers(barres_empilees({"6e A", "5e B"}, comptes, {}, nullptr, {}, true));
    EXPECT_EQ(axe_x(entiers.get())->labelFormat(), "%.0f");
    // A single half among the values is enough to keep one decimal on the axis.
    const std::vector<Trio> moities{Trio{"Heures", {1.5, 2}, ""}};
    std::unique_ptr<Toile> decimales(barres_empilees({"6e A", "5e B"}, moities, {}, nullptr, {}, true));
    EXPECT_EQ(axe_x(decimales.get())->labelFormat(), "%.1f");
    // Upright bars are the bars with curves: no lying axis.
    std::unique_ptr<Toile> debout(barres_empilees({"a", "b"}, deux));
    // The vertical axis of upright bars holds no categories, so the helper returns null.
    EXPECT_EQ(axe_couche(debout.get()), nullptr);
    EXPECT_TRUE(debout->chart()->axes(Qt::Horizontal).value(0)->inherits("QBarCategoryAxis"));
}

TEST(BarresEmpilees, libelles_coupes_distincts_et_entiers_au_clic) {
    polices();
    // The two labels differ only in their last character, well past the cut, so they shorten to
    // the same text.
    const QString long_ = QStringLiteral("Terminale scientifique option B");  // 31 characters
    const QString jumeau = QStringLiteral("Terminale scientifique option C");
    ASSERT_EQ(long_.size(), 31);
    // "Garçons" has one value for three categories; the missing ones count as 0, as the end of the
    // copied data shows.
    auto vue =
        montree(barres_empilees({long_, jumeau, "6e <A> & B"},
                                {Trio{"Filles", {12, 9, 4}, ""}, Trio{"Garçons", {10}, ""}}, {}, nullptr, {}, true),
                1200, 400);
    QBarCategoryAxis* y = axe_couche(vue.get());
    ASSERT_NE(y, nullptr);
    // Bottom up: the first label is the top bar.
    EXPECT_EQ(y->property("couches").toStringList(), (QStringList{"6e <A> & B", jumeau, long_}));
    // The first 19 characters and an ellipsis: "Terminale scientifi…".
    const QString coupe = long_.left(19).trimmed() + QChar(0x2026);
    // The axis needs distinct labels, so the second of two equal cuts gets a trailing space. Going
    // from the bottom up, that is the first label received. What is drawn is escaped, while the
    // "couches" property keeps the raw text.
    EXPECT_EQ(y->categories(), (QStringList{"6e &lt;A&gt; &amp; B", coupe, coupe + " "}));
    // The copied data keeps the order received and the whole, unescaped labels, unlike the axis.
    EXPECT_TRUE(vue->tsv.startsWith("\tFilles\tGarçons\n" + long_ + "\t12\t10\n")) << vue->tsv.toStdString();
    EXPECT_TRUE(vue->tsv.endsWith("6e <A> & B\t4\t0"));
    // Needed before the click, and it also adds the last line of the tooltip checked below.
    vue->rendre_cliquable();
    QSignalSpy clics(vue.get(), &Toile::clic);
    // Rank 2 of three is the top bar, so the first label received. The signal carries the whole
    // label, then the name of the set.
    cliquer(vue.get(), sur_la_couche(vue.get(), 2));
    ASSERT_EQ(clics.count(), 1);
    EXPECT_EQ(clics.at(0).at(0).toString(), long_);
    EXPECT_EQ(clics.at(0).at(1).toString(), "Filles");
    QTest::mouseMove(vue->viewport(), sur_la_couche(vue.get(), 1));
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), _bulle_html(jumeau + " · Filles : 9\nCliquer pour filtrer le tableau"));
    // A tooltip left on screen would satisfy at once the wait for one in a later test.
    QToolTip::hideText();
}

TEST(Repartition, ordre_trie_ou_recu_et_donnees_copiees) {
    const Serie paires{{"A", 5}, {"B", 12}, {"C", 5}};
    std::unique_ptr<Toile> triee(repartition(paires));
    // Sorted by rising value from the bottom, equal values staying in the order received: A 5, C
    // 5, B 12. The copied data reads the same order from the top, which puts C before A.
    EXPECT_EQ(axe_couche(triee.get())->property("couches").toStringList(), (QStringList{"A", "C", "B"}));
    EXPECT_EQ(triee->tsv, "\tValeur\nB\t12\nC\t5\nA\t5");
    // Unsorted, the first pair received is the top bar, so the axis, listed from the bottom, is
    // the reverse of the input. "erreur" picks the theme colour checked below.
    std::unique_ptr<Toile> recue(repartition(paires, "Dû", nullptr, " F", false, "erreur"));
    EXPECT_EQ(axe_couche(recue.get())->property("couches").toStringList(), (QStringList{"C", "B", "A"}));
    EXPECT_EQ(recue->tsv, "\tDû\nA\t5\nB\t12\nC\t5");
    auto* serie = qobject_cast<QHorizontalBarSeries*>(recue->chart()->series().value(0));
    ASSERT_NE(serie, nullptr);
    EXPECT_DOUBLE_EQ(serie->barWidth(), 0.6);
    EXPECT_TRUE(serie->isLabelsVisible());
    EXPECT_EQ(serie->barSets()[0]->color(), theme::couleur(theme::Theme::actuel().erreur));
    // Without data there is still a chart: the copied text is the heading alone with no line break
    // after it, and the axis has no scale title.
    std::unique_ptr<Toile> vide(repartition({}));
    EXPECT_EQ(vide->tsv, "\tValeur");
    EXPECT_EQ(vide->minimumHeight(), 240);
    EXPECT_TRUE(axe_x(vide.get())->titleText().isEmpty());
    // These heights fit 26 pixels a bar plus 70, never below 240: 7 bars give 182 + 70 = 252,
    // while 6 would give only 226.
    for (const auto& [n, hauteur] : {std::pair{6, 240}, {7, 252}, {10, 330}, {14, 434}}) {
        Serie s;
        for (int i = 0; i < n; ++i) s.emplace_back(QString::number(i), i);
        std::unique_ptr<Toile> vue(repartition(s));
        EXPECT_EQ(vue->minimumHeight(), hauteur) << n;
    }
}

TEST(Repartition, axes_bornes_et_signes) {
    const theme::Theme& th = theme::Theme::actuel();
    // The " /20" unit fixes the axis from 0 to 20, although the best value is 12.5.
    std::unique_ptr<Toile> notes(repartition({{"6e A", 12.5}, {"5e B", 9}}, {}, nullptr, " /20"));
    EXPECT_EQ(axe_x(notes.get())->min(), 0.0);
    EXPECT_EQ(axe_x(notes.get())->max(), 20.0);
    // A value of 104 does not fit under 100 percent, so the axis falls back to the ordinary one
    // for that maximum instead of cutting the bar.
    std::unique_ptr<Toile> taux(repartition({{"a", 104}, {"b", 50}}, {}, nullptr, " %"));
    std::unique_ptr<QValueAxis> ordinaire(_axe_valeurs(104, th));
    EXPECT_EQ(axe_x(taux.get())->max(), ordinaire->max());
    EXPECT_NE(axe_x(taux.get())->max(), 100.0);
    std::unique_ptr<Toile> soldes(repartition({{"Classe 4", -2500}, {"Classe 5", 1200}}, {}, nullptr, " F", false));
    // The axis goes at least 18 percent past the lowest value, to -2950, leaving room beyond the
    // negative bar.
    EXPECT_LE(axe_x(soldes.get())->min(), -2500 * 1.18);
    std::unique_ptr<Toile> millions(repartition({{"a", 1250000}, {"b", 300}}, {}, nullptr, " F"));
    EXPECT_EQ(axe_x(millions.get())->titleText(), "en millions F");
    // Sorted from the bottom, rank 1 is the larger value: 1 250 000 drawn as 1.25 once divided by
    // a million.
    EXPECT_DOUBLE_EQ(qobject_cast<QAbstractBarSeries*>(millions->chart()->series()[0])->barSets()[0]->at(1), 1.25);
}

TEST(Repartition, le_libelle_entier_sous_la_souris_et_au_clic) {
    polices();
    const QString long_ = QStringLiteral("Eau, électricité et chauffage");
    // Sorting is turned off, so the long label, received first, is the top bar at rank 1; sorted,
    // its smaller value of 300 would put it at rank 0.
    auto vue = montree(repartition({{long_, 300}, {"Loyer", 1200}}, "Dépenses", nullptr, " F", false), 900, 320);
    EXPECT_EQ(axe_couche(vue.get())->categories().value(1), long_.left(19).trimmed() + QChar(0x2026));
    vue->rendre_cliquable();
    QSignalSpy clics(vue.get(), &Toile::clic);
    QTest::mouseMove(vue->viewport(), sur_la_couche(vue.get(), 1));
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
    // The tooltip gives the whole label and the value with its unit, though the axis shows the
    // label cut.
    EXPECT_EQ(QToolTip::text(), _bulle_html(long_ + " · Dépenses : 300 F\nCliquer pour filtrer le tableau"));
    cliquer(vue.get(), sur_la_couche(vue.get(), 1));
    ASSERT_EQ(clics.count(), 1);
    EXPECT_EQ(clics.at(0).at(0).toString(), long_);
    EXPECT_EQ(clics.at(0).at(1).toString(), "Dépenses");
    QToolTip::hideText();
}

}  // namespace
