// CTest label: graphiques
// What the chart toolkit's tests share: the packaged faces loaded once, a view shown offscreen at
// a width, and the labels an axis writes.
#pragma once

#include "ui/kit/graphiques.h"
#include "ui/kit/theme.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QCoreApplication>
#include <QRegularExpression>

#include <memory>

namespace essais_graphiques {

inline void polices() {
    static const bool chargees = (theme::charger_polices(), true);
    (void)chargees;
}

// `vue` shown offscreen, `largeur` pixels wide, its resize handled.
inline std::unique_ptr<QChartView> montree(QWidget* vue, int largeur, int hauteur = 280) {
    std::unique_ptr<QChartView> v(qobject_cast<QChartView*>(vue));
    v->resize(largeur, hauteur);
    v->show();
    QCoreApplication::processEvents();
    return v;
}

inline void largeur(QChartView* vue, int w) {
    vue->resize(w, vue->height());
    QCoreApplication::processEvents();
}

// The first axis of `orientation` that is a category axis.
inline QBarCategoryAxis* axe_categories(QChart* c, Qt::Orientation orientation = Qt::Horizontal) {
    for (QAbstractAxis* a : c->axes(orientation))
        if (auto* x = qobject_cast<QBarCategoryAxis*>(a)) return x;
    return nullptr;
}

// The positions of the labels that are written (not blank).
inline QList<int> nommes(const QStringList& categories) {
    QList<int> r;
    for (int i = 0; i < categories.size(); ++i)
        if (!categories.at(i).trimmed().isEmpty()) r << i;
    return r;
}

}  // namespace essais_graphiques
