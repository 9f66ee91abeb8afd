// CTest label: graphiques_barres
// The bar series and the bar charts: value labels by the number of bars, exact figures copied,
// whole-number axes for small counts, the set named "Valeur" without title, a histogram's lower
// bounds; a set switched off from the legend answers no hover.
#include "souris.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QSignalSpy>
#include <QToolTip>
#include <QValueAxis>
#include <gtest/gtest.h>

namespace {

using namespace graphiques;
using namespace essais_barres;

// The number of bars alone does not decide: 20 bars in one set keep their labels, while 18 in two
// sets lose them. With two sets the change falls between 8 and 9 categories.
TEST(BarresGraphiques, etiquettes_de_valeur_par_le_nombre_de_barres) {
    const theme::Theme& th = theme::Theme::actuel();
    struct Cas {
        int ensembles, categories;
        bool visibles;
    };
    for (const Cas& c : {Cas{1, 20, true}, Cas{2, 8, true}, Cas{2, 9, false}, Cas{0, 3, true}}) {
        QStringList libelles;
        for (int i = 0; i < c.categories; ++i) libelles << QString::number(i);
        std::vector<Ensemble> e;
        for (int k = 0; k < c.ensembles; ++k)
            e.push_back(
                Ensemble{QString::number(k), std::vector<double>(static_cast<size_t>(c.categories), 2.0), th.ok});
        // The series is in no chart here, so the test owns it and must delete it.
        std::unique_ptr<QAbstractBarSeries> serie(_serie_de_barres(e, th, libelles));
        EXPECT_EQ(serie->isLabelsVisible(), c.visibles) << c.ensembles << "×" << c.categories;
        // The property is true even in the 2 × 9 case where the labels are hidden: it does not
        // tell whether they are visible now.
        EXPECT_TRUE(serie->property("etiquettes").toBool());
        EXPECT_EQ(serie->barSets().size(), c.ensembles);
    }
}

TEST(BarresGraphiques, barres_et_histogramme) {
    polices();
    const theme::Theme& th = theme::Theme::actuel();
    {
        std::unique_ptr<Toile> vue(
            barres({{"Mars", 1250000}, {"Avril", 99.5}}, "Encaissements", nullptr, HAUTEUR, " F"));
        // The copied text keeps the exact figures whatever the scale of the axis: 1250000 is
        // written whole though the axis counts in millions, and 99.5 gets two decimals. The first
        // header cell is empty, above the names.
        EXPECT_EQ(vue->tsv, "\tEncaissements\nMars\t1250000\nAvril\t99.50");
        auto* y = qobject_cast<QValueAxis*>(vue->chart()->axes(Qt::Vertical).value(0));
        EXPECT_EQ(y->titleText(), "en millions F");
    }
    {
        // No title: no chart title, the set named "Valeur".
        std::unique_ptr<Toile> vue(barres({{"Mars", 12}}));
        EXPECT_TRUE(vue->chart()->title().isEmpty());
        EXPECT_EQ(qobject_cast<QBarSeries*>(vue->chart()->series()[0])->barSets()[0]->label(), "Valeur");
        EXPECT_TRUE(vue->tsv.startsWith("\tValeur\n"));
    }
    // Whole counts up to 50 count on a whole-number axis; 51 or a fraction, the ordinary one.
    struct Cas {
        Serie serie;
        double plus_haut;
        bool entiers;
    };
    // The limit and the fraction are tested apart: 50 passes and 51 does not, while 12.5 is
    // refused for its fraction though it is far under 50.
    const Cas cas[] = {{{{"a", 1}, {"b", 2}}, 2, true},
                       {{{"a", 1}, {"b", 2.5}}, 2.5, false},
                       {{{"a", 3}, {"b", 50}}, 50, true},
                       {{{"a", 3}, {"b", 51}}, 51, false},
                       {{{"a", 2}, {"b", 12.5}}, 12.5, false}};
    for (const Cas& c : cas) {
        std::unique_ptr<Toile> vue(barres(c.serie, "n"));
        auto* y = qobject_cast<QValueAxis*>(vue->chart()->axes(Qt::Vertical).value(0));
        // The expected axis comes from the same function as the chart's, so this checks which
        // highest value and which kind of axis barres() chose, not how the axis is built.
        std::unique_ptr<QValueAxis> attendu(_axe_valeurs(c.plus_haut, th, c.entiers));
        EXPECT_EQ(y->labelFormat(), attendu->labelFormat()) << c.plus_haut;
        EXPECT_EQ(y->tickCount(), attendu->tickCount()) << c.plus_haut;
        EXPECT_EQ(y->max(), attendu->max()) << c.plus_haut;
    }
    {
        // If both kinds had the same format, the label check above could not tell them apart; this
        // shows that they differ for a highest value of 2.
        std::unique_ptr<QValueAxis> entier(_axe_valeurs(2, th, true)), ordinaire(_axe_valeurs(2, th, false));
        EXPECT_NE(entier->labelFormat(), ordinaire->labelFormat());
    }
    // A percentage on its capped axis.
    {
        std::unique_ptr<Toile> vue(barres({{"a", 40}, {"b", 90}}, "Taux", nullptr, HAUTEUR, " %"));
        auto* y = qobject_cast<QValueAxis*>(vue->chart()->axes(Qt::Vertical).value(0));
        // The highest bar is 90, yet the axis of a percentage goes up to 100.
        EXPECT_EQ(y->max(), 100.0);
    }
}

TEST(BarresGraphiques, l_histogramme_garde_ses_bornes_basses_et_ses_classes_au_clic) {
    polices();
    const QString t(QChar(0x2013));
    Serie classes;
    QStringList bas;
    // Ten classes, from "0–2" to "18–20". The values run 1, 3, 2 and again, never 0, so there is a
    // bar to click in each class.
    for (int b = 0; b < 20; b += 2) {
        classes.emplace_back(QString::number(b) + t + QString::number(b + 2), 1 + b % 3);
        bas << QString::number(b);
    }
    auto vue = montree(histogramme(classes, "Élèves"), 900);
    auto* x = qobject_cast<QBarCategoryAxis*>(vue->chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->property("abreges").toStringList(), bas);
    auto* serie = qobject_cast<QBarSeries*>(vue->chart()->series()[0]);
    EXPECT_DOUBLE_EQ(serie->barWidth(), 0.95);
    vue->rendre_cliquable();
    QSignalSpy clics(vue.get(), &Toile::clic);
    // Index 4 is the class that starts at 4 × 2 = 8, hence the "8–10" expected from the signal,
    // with its whole name and not its lower bound.
    cliquer(vue.get(), sur_la_barre(vue.get(), 4));
    ASSERT_EQ(clics.count(), 1);
    EXPECT_EQ(clics.at(0).at(0).toString(), "8" + t + "10");
    // At 900 px the chart has room; at 300 the axis must go over to the lower bounds, its last
    // category becoming "18". The copied text keeps the full class names.
    vue->resize(300, vue->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(x->categories().last().trimmed(), "18");
    EXPECT_TRUE(vue->tsv.contains("8" + t + "10\t"));
    // A hyphen instead of the en dash: no lower bounds.
    Serie traits = classes;
    // One name out of ten written another way is enough for the whole axis to lose its short
    // names.
    traits[4].first = QStringLiteral("8-10");
    std::unique_ptr<Toile> autre(histogramme(traits, "Élèves"));
    EXPECT_FALSE(autre->chart()->axes(Qt::Horizontal).value(0)->property("abreges").isValid());
}

}  // namespace
