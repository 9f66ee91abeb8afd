// CTest label: series_ecrans
// The chart cards of a screen as a person meets them: the chart views of a row of cards, and a
// mouse click on one bar where the chart draws it.
#pragma once

#include "ui/kit/graphiques.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QGraphicsRectItem>
#include <QHorizontalBarSeries>
#include <QLayout>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace essai_graphiques {

// The chart views of the cards of a row, in card order.
inline std::vector<graphiques::Toile*> toiles_de(QLayout* rangee) {
    std::vector<graphiques::Toile*> toiles;
    for (int i = 0; i < rangee->count(); ++i)
        if (QWidget* carte = rangee->itemAt(i)->widget())
            if (auto* toile = carte->findChild<graphiques::Toile*>()) toiles.push_back(toile);
    return toiles;
}

// Presses the mouse on the middle of the bar of category `libelle` of the chart's first bar set,
// where the chart draws it (a lying chart draws its first label on top, its last category).
inline void cliquer_la_barre(graphiques::Toile* toile, const QString& libelle) {
    QChart* chart = toile->chart();
    // The layouts are laid out when the event loop runs: until then the chart has no plot area.
    ASSERT_TRUE(QTest::qWaitFor([&] { return toile->isVisible() && chart->plotArea().width() > 10; }, 5000));
    // A card laid out beside others may still widen once: the plot area is taken when it has
    // kept its place over a few turns of the event loop.
    QRectF aire = chart->plotArea();
    int tours_stables = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QTest::qWait(30);
            tours_stables = chart->plotArea() == aire ? tours_stables + 1 : 0;
            aire = chart->plotArea();
            return tours_stables >= 3;
        },
        5000));
    // The bars grow when the chart is shown: a press while they move lands on the item QtCharts
    // laid out first, which may be another category's.
    if (chart->animationOptions() != QChart::NoAnimation) QTest::qWait(chart->animationDuration() + 100);
    ASSERT_FALSE(chart->series().isEmpty());
    auto* serie = qobject_cast<QAbstractBarSeries*>(chart->series().first());
    ASSERT_NE(serie, nullptr);
    ASSERT_FALSE(serie->barSets().isEmpty());
    int rang = -1;
    for (QAbstractAxis* axe : serie->attachedAxes()) {
        if (!qobject_cast<QBarCategoryAxis*>(axe)) continue;
        const QVariant couches = axe->property("couches");
        const QStringList categories = (couches.isValid() ? couches : axe->property("libelles")).toStringList();
        rang = static_cast<int>(categories.indexOf(libelle));
    }
    ASSERT_GE(rang, 0) << libelle.toStdString();
    const double valeur = serie->barSets().first()->at(rang);
    const bool couchee = qobject_cast<QHorizontalBarSeries*>(serie) != nullptr;
    QPoint ecran;
    // The bars are laid out a turn of the event loop after the plot area: until one is under the
    // point, a click would land on the bare plot.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QPointF point =
                chart->mapToPosition(couchee ? QPointF(valeur / 2, rang) : QPointF(rang, valeur / 2), serie);
            ecran = toile->mapFromScene(chart->mapToScene(point));
            // A bar is a rectangle item that takes the press (a value label over it does not).
            for (QGraphicsItem* item : toile->items(ecran))
                if (dynamic_cast<QGraphicsRectItem*>(item) && (item->acceptedMouseButtons() & Qt::LeftButton)) {
                    return true;
                }
            return false;
        },
        5000));
    QTest::mouseMove(toile->viewport(), ecran);
    QTest::mouseClick(toile->viewport(), Qt::LeftButton, Qt::NoModifier, ecran);
}

}  // namespace essai_graphiques
