// CTest label: petits_ecrans
// What a small screen must keep readable, read from the visible widgets: a figure drawn whole in
// its card, every category under a chart's bars named in the room of its bar, every legend name
// whole or told whole under the mouse, nothing past the window's right edge that no scroll bar
// reaches.
#pragma once

#include "ui/kit/graphiques.h"
#include "ui/kit/widgets.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsTextItem>
#include <QHelpEvent>
#include <QLegend>
#include <QLegendMarker>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolTip>

#include <string>

namespace essai_cartes {

inline std::string s(const QString& t) { return t.toStdString(); }

inline QString sans_blancs(QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s"))); }

// Empty when the card's figure is drawn whole: each line it is drawn on at most its label's width
// in its own type, the lines holding every sign of the text, the label high enough for them.
inline QString chiffre_coupe(const widgets::CarteChiffre& carte) {
    const QLabel* v = carte.valeur;
    const QFontMetrics mesure(v->font());
    const QStringList lignes = carte.lignes_du_chiffre();
    if (sans_blancs(lignes.join(QString())) != sans_blancs(v->text()))
        return QStringLiteral("lignes « ") + lignes.join('|') + QStringLiteral(" » pour « ") + v->text() + "»";
    for (const QString& l : lignes)
        if (mesure.horizontalAdvance(l) > v->contentsRect().width())
            return QStringLiteral("« ") + l + QStringLiteral(" » : ") + QString::number(mesure.horizontalAdvance(l)) +
                   QStringLiteral(" px dans ") + QString::number(v->contentsRect().width());
    const int hauteur = static_cast<int>(lignes.size() - 1) * mesure.lineSpacing() + mesure.ascent();
    if (v->contentsRect().height() < hauteur)
        return QStringLiteral("« ") + v->text() + QStringLiteral(" » : ") + QString::number(lignes.size()) +
               QStringLiteral(" lignes dans ") + QString::number(v->contentsRect().height()) + QStringLiteral(" px");
    return {};
}

// The faults of the labels under a chart's bars: a blank category, or a label wider (across) or
// higher (upright) than its bar's share of the plot.
inline QStringList categories_sans_nom(graphiques::Toile& toile) {
    QStringList fautes;
    QChart* c = toile.chart();
    if (!c) return fautes;
    for (QAbstractAxis* a : c->axes(Qt::Horizontal)) {
        auto* axe = qobject_cast<QBarCategoryAxis*>(a);
        if (!axe || axe->count() == 0) continue;
        // What the chart draws under its plot: as many names as bars (QtCharts hides a label that
        // would overlap its neighbour).
        int dessines = 0;
        for (QGraphicsItem* item : toile.scene()->items()) {
            auto* texte = dynamic_cast<QGraphicsTextItem*>(item);
            if (texte && texte->isVisible() && !texte->toPlainText().trimmed().isEmpty() &&
                texte->sceneBoundingRect().top() >= c->plotArea().bottom() - 1 &&
                texte->sceneBoundingRect().bottom() <= c->plotArea().bottom() + c->size().height() / 2)
                ++dessines;
        }
        if (dessines < axe->count())
            fautes << QString::number(dessines) + QStringLiteral(" noms dessinés pour ") +
                          QString::number(axe->count()) + QStringLiteral(" barres");
        const double part = c->plotArea().width() / axe->count();
        const QFontMetricsF mesure(axe->labelsFont());
        for (const QString& l : axe->categories()) {
            const QString lu = graphiques::_desechappe(l);
            if (lu.trimmed().isEmpty()) {
                fautes << QStringLiteral("catégorie sans nom parmi ") + axe->categories().join('|');
                continue;
            }
            const double place = axe->labelsAngle() == 0 ? mesure.horizontalAdvance(lu) : mesure.height();
            if (place > part + 2.0)
                fautes << QStringLiteral("« ") + lu + QStringLiteral(" » : ") + QString::number(place) +
                              QStringLiteral(" px pour ") + QString::number(part);
        }
    }
    return fautes;
}

// The texts a legend draws, as its items hold them.
inline QList<QGraphicsTextItem*> textes_de(QLegend* legende) {
    QList<QGraphicsTextItem*> r;
    QList<QGraphicsItem*> a_voir = legende->childItems();
    while (!a_voir.isEmpty()) {
        QGraphicsItem* i = a_voir.takeFirst();
        if (auto* t = dynamic_cast<QGraphicsTextItem*>(i); t && t->isVisible()) r << t;
        a_voir << i->childItems();
    }
    return r;
}

// What the tooltip says after the pointer rests on `ici` of the view (empty when none shows).
inline QString bulle_en(graphiques::Toile& toile, QPoint ici) {
    QToolTip::hideText();
    QHelpEvent repos(QEvent::ToolTip, ici, toile.viewport()->mapToGlobal(ici));
    QApplication::sendEvent(toile.viewport(), &repos);
    QApplication::processEvents();
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The legend names a chart draws cut and does not tell whole under the mouse, resting on the
// cut name.
inline QStringList legende_illisible(graphiques::Toile& toile) {
    QStringList fautes;
    QChart* c = toile.chart();
    if (!c || !c->legend() || !c->legend()->isVisible()) return fautes;
    QLegend* legende = c->legend();
    QStringList noms;
    for (QLegendMarker* m : legende->markers())
        if (m->isVisible()) noms << graphiques::_desechappe(m->label());
    const QList<QGraphicsTextItem*> textes = textes_de(legende);
    for (const QString& nom : noms) {
        bool entier = false;
        for (QGraphicsTextItem* t : textes) entier = entier || t->toPlainText() == nom;
        if (entier) continue;
        // Cut: the pointer rests on each drawn text in turn until one tells the name.
        bool dit = false;
        QList<QPoint> places;
        for (QGraphicsTextItem* t : textes) places << toile.mapFromScene(t->mapToScene(t->boundingRect().center()));
        places << toile.mapFromScene(legende->mapToScene(legende->boundingRect().center()));
        for (const QPoint& ici : places) {
            const QString bulle = bulle_en(toile, ici);
            if (bulle.contains(nom.toHtmlEscaped()) || bulle.contains(nom)) {
                dit = true;
                break;
            }
        }
        if (!dit) fautes << QStringLiteral("« ") + nom + QStringLiteral(" » coupé, sans bulle");
    }
    QToolTip::hideText();
    return fautes;
}

// The visible widgets under `racine` whose right edge passes the window's, with no horizontal
// scroll bar of an enclosing area to bring them in.
inline QStringList au_dela_du_bord(QWidget& racine) {
    QStringList fautes;
    QWidget* fenetre = racine.window();
    const int bord = fenetre->width();
    for (QWidget* w : racine.findChildren<QWidget*>()) {
        if (!w->isVisible() || w->width() <= 0) continue;
        const int droite = w->mapTo(fenetre, QPoint(w->width() - 1, 0)).x();
        if (droite < bord) continue;
        bool rattrape = false;
        for (QWidget* p = w->parentWidget(); p && !rattrape; p = p->parentWidget())
            if (auto* zone = qobject_cast<QAbstractScrollArea*>(p); zone && zone != w) {
                const int vue = zone->viewport()->mapTo(fenetre, QPoint(zone->viewport()->width() - 1, 0)).x();
                rattrape = zone->horizontalScrollBar()->isVisible() && zone->horizontalScrollBar()->maximum() > 0 &&
                           vue < bord;
            }
        if (!rattrape)
            fautes << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#') + w->objectName() +
                          QStringLiteral(" jusqu'à ") + QString::number(droite) + QStringLiteral(" pour ") +
                          QString::number(bord);
    }
    return fautes;
}

}  // namespace essai_cartes
