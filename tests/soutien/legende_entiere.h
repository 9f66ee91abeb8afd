// The names of a chart's legend as QtCharts draws them: whether each reads whole on the screen.
#pragma once

#include "soutien/entier_a_l_ecran.h"
#include "ui/kit/graphiques.h"

#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLegend>
#include <QLegendMarker>

#include <algorithm>

namespace soutien {

// What is wrong with the names of the chart's legend as drawn, empty when each reads whole: the
// legend's text items hold exactly the names of its parts (none cut), each as wide as its text in
// its type, each inside what the screen shows and inside the window.
inline QString noms_coupes(QChartView* t) {
    QLegend* legende = t->chart()->legend();
    QStringList attendus;
    for (QLegendMarker* m : legende->markers())
        if (m->isVisible()) attendus << graphiques::_desechappe(m->label());
    if (attendus.isEmpty()) return QStringLiteral("aucun nom");
    QStringList lus, fautes;
    for (QGraphicsItem* item : t->scene()->items()) {
        auto* texte = dynamic_cast<QGraphicsTextItem*>(item);
        if (!texte || !texte->isVisible()) continue;
        const QGraphicsItem* p = texte->parentItem();
        while (p && p != static_cast<const QGraphicsItem*>(legende)) p = p->parentItem();
        if (!p) continue;
        const QString nom = texte->toPlainText();
        lus << nom;
        const QRectF boite = texte->sceneBoundingRect();
        if (QFontMetricsF(texte->font()).horizontalAdvance(nom) > boite.width())
            fautes << QStringLiteral("« ") + nom + QStringLiteral(" » plus large que sa boîte");
        const QRect dans_la_vue = t->mapFromScene(boite).boundingRect();
        if (!entier_a_l_ecran(t->viewport(), dans_la_vue))
            fautes << QStringLiteral("« ") + nom + QStringLiteral(" » hors de l'écran");
    }
    std::sort(attendus.begin(), attendus.end());
    std::sort(lus.begin(), lus.end());
    if (lus != attendus)
        fautes << QStringLiteral("lu [") + lus.join(QStringLiteral(" | ")) + QStringLiteral("] pour [") +
                      attendus.join(QStringLiteral(" | ")) + QLatin1Char(']');
    return fautes.join(QStringLiteral(" ; "));
}

}  // namespace soutien
