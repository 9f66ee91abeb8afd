// CTest label: graphiques_barres
// The mouse over a chart, as a person moves it: over a bar, a ring's part or a legend entry.
#pragma once

#include "ui/kit/graphiques.h"
#include "ui/kit/theme.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLegend>
#include <QTest>
#include <QTextDocument>

#include <memory>

namespace essais_barres {

inline void polices() {
    static const bool chargees = (theme::charger_polices(), true);
    (void)chargees;
}

inline std::unique_ptr<graphiques::Toile> montree(graphiques::Toile* vue, int largeur = 480, int hauteur = 300) {
    std::unique_ptr<graphiques::Toile> v(vue);
    v->resize(largeur, hauteur);
    v->show();
    QCoreApplication::processEvents();
    // The series grow for 350 ms.
    QTest::qWait(450);
    return v;
}

// The viewport point over the middle of bar `rang` of set `ensemble` of the first series.
inline QPoint sur_la_barre(QChartView* vue, int rang, int ensemble = 0) {
    auto* serie = qobject_cast<QAbstractBarSeries*>(vue->chart()->series().value(0));
    const qsizetype n = serie->barSets().size();
    const double largeur = serie->barWidth() / static_cast<double>(n);
    const double x = rang - serie->barWidth() / 2 + largeur * (ensemble + 0.5);
    const double v = serie->barSets().value(ensemble)->at(rang);
    const QPointF p = vue->chart()->mapToPosition(QPointF(x, v / 2), serie);
    return vue->mapFromScene(vue->chart()->mapToScene(p));
}

// The viewport point over the text of the legend entry `nom`.
inline QPoint sur_la_legende(QChartView* vue, const QString& nom) {
    const QRectF legende = vue->chart()->legend()->sceneBoundingRect();
    for (QGraphicsItem* item : vue->scene()->items()) {
        auto* texte = dynamic_cast<QGraphicsTextItem*>(item);
        if (!texte || !texte->isVisible() || texte->document()->toRawText() != nom) continue;
        const QRectF r = texte->sceneBoundingRect();
        if (legende.contains(r.center())) return vue->mapFromScene(r.center());
    }
    return {-1, -1};
}

inline void cliquer(QChartView* vue, QPoint p) { QTest::mouseClick(vue->viewport(), Qt::LeftButton, {}, p); }

}  // namespace essais_barres
