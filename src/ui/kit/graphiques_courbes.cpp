// The general drawing of the chart toolkit, bars with curves over one category axis and one
// value axis that reaches below zero, and the curve chart built on it, its first curve's area
// filled on demand.
#include "ui/kit/graphiques.h"
#include "ui/kit/graphiques_interne.h"

#include "ui/kit/theme.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>

namespace graphiques {

namespace {

// The series with their empty tones replaced by the tints from `premier` on, each tone turned
// into its colour.
std::vector<series::Serie> resolues(const std::vector<series::Serie>& liste, const theme::Theme& t,
                                    const QStringList& teintes, qsizetype premier) {
    std::vector<series::Serie> r = liste;
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i].ton = r[i].ton.isEmpty() ? teintes.value(premier + static_cast<qsizetype>(i)) : teinte(t, r[i].ton);
    return r;
}

}  // namespace

// With no negative value the axis is exactly that of _axe_valeurs. Otherwise both ends are widened
// by 18 %: -50 and 200 become -59 and 236, then are rounded outwards to nice numbers.
QValueAxis* _axe_signe(double minimum, double maximum, const theme::Theme& t) {
    QValueAxis* axe = _axe_valeurs(maximum, t);
    if (minimum < 0.0) {
        axe->setRange(minimum * 1.18, std::max(maximum, 1.0) * 1.18);
        axe->applyNiceNumbers();
    }
    return axe;
}

// Gives an empty string for an x that falls on no label, so a click there is still passed on,
// without a name.
QString _libelle_du_point(const QStringList& libelles, double x) {
    const int index = _index_du_point(x);
    return index >= 0 && index < libelles.size() ? libelles.at(index) : QString();
}

Toile* barres_et_courbes(const QStringList& libelles, const std::vector<series::Serie>& barres_,
                         const std::vector<series::Serie>& courbes, const QString& titre, const theme::Theme* theme_,
                         const QString& unite, int hauteur, bool empile) {
    const theme::Theme& t = theme_ ? *theme_ : theme::Theme::actuel();
    const QStringList teintes = _teintes(t, static_cast<int>(barres_.size() + courbes.size()));
    const std::vector<series::Serie> barres_r = resolues(barres_, t, teintes, 0);
    // Curves take their tints after those of the bars: with two bar series, the first curve gets
    // index 2. A series with its own tone still uses up its place, so the tints of the others do
    // not shift.
    const std::vector<series::Serie> courbes_r = resolues(courbes, t, teintes, static_cast<qsizetype>(barres_.size()));

    std::vector<double> toutes;
    for (const auto* liste : {&barres_r, &courbes_r})
        for (const series::Serie& s : *liste) toutes.insert(toutes.end(), s.valeurs.begin(), s.valeurs.end());
    // A stack can be taller than any single value: 300 and 200 reach 500. The totals join the list
    // so that both the divisor and the axis allow for them.
    if (empile && !barres_r.empty())
        for (qsizetype i = 0; i < libelles.size(); ++i) {
            double total = 0.0;
            // A series may be shorter than the labels; it adds nothing to the categories it lacks.
            for (const series::Serie& s : barres_r)
                if (static_cast<std::size_t>(i) < s.valeurs.size()) total += s.valeurs[static_cast<std::size_t>(i)];
            toutes.push_back(total);
        }
    const auto [diviseur, suffixe] = _echelle(toutes);

    QChart* graphique = _graphique(titre, t);
    QBarCategoryAxis* x = _axe_categories(libelles, t);
    const double maximum = toutes.empty() ? 0.0 : *std::max_element(toutes.begin(), toutes.end()) / diviseur;
    const double minimum = toutes.empty() ? 0.0 : *std::min_element(toutes.begin(), toutes.end()) / diviseur;
    QValueAxis* y = _axe_signe(minimum, maximum, t);
    // The extremes were divided for the axis and are multiplied back here, since the ceilings are
    // in undivided units.
    _plafonner(y, unite, minimum * diviseur, maximum * diviseur);
    _titrer_echelle(y, suffixe, unite, t);
    graphique->addAxis(x, Qt::AlignBottom);
    graphique->addAxis(y, Qt::AlignLeft);

    QAbstractBarSeries* serie = nullptr;
    if (!barres_r.empty()) {
        std::vector<Ensemble> ensembles;
        for (const series::Serie& s : barres_r) ensembles.push_back(Ensemble{s.nom, s.valeurs, s.ton});
        // A null last argument makes _serie_de_barres create side-by-side bars.
        serie = _serie_de_barres(ensembles, t, libelles, unite, diviseur, graphique,
                                 empile ? new QStackedBarSeries : nullptr);
        // _serie_de_barres turns the value labels on and marks the series accordingly; both are
        // undone here.
        serie->setLabelsVisible(false);
        serie->setProperty("etiquettes", false);
        graphique->addSeries(serie);
        serie->attachAxis(x);
        serie->attachAxis(y);
    }

    std::vector<QLineSeries*> lignes;
    for (const series::Serie& s : courbes_r) {
        auto* ligne = new QLineSeries;
        ligne->setName(_echappe(s.nom));
        QPen crayon(theme::couleur(s.ton));
        crayon.setWidthF(2.4);
        crayon.setCapStyle(Qt::RoundCap);
        ligne->setPen(crayon);
        ligne->setPointsVisible(true);
        ligne->setMarkerSize(7);
        // A category axis centres its category i on x = i, so the index puts the point in the
        // middle of its bar and lets _index_du_point find the label again.
        for (std::size_t i = 0; i < s.valeurs.size(); ++i)
            ligne->append(static_cast<double>(i), s.valeurs[i] / diviseur);
        // The lambda keeps its own copies of the name, values and labels, because s belongs to a
        // local list that is gone when the mouse arrives.
        QObject::connect(ligne, &QLineSeries::hovered, ligne,
                         [nom = s.nom, exactes = s.valeurs, libelles, unite, graphique](const QPointF& p, bool etat) {
                             _survol_point(p, etat, nom, exactes, libelles, unite, graphique);
                         });
        graphique->addSeries(ligne);
        ligne->attachAxis(x);
        ligne->attachAxis(y);
        lignes.push_back(ligne);
    }

    // Called once all series are in the chart, as their markers do not exist before. With no bars
    // serie is null and just the look of the legend is set.
    _legende(graphique, t, serie);
    QLegend* legende = graphique->legend();
    // _legende connects the markers of the bars alone; those of the curves are connected here to
    // their own toggle.
    for (QLineSeries* ligne : lignes)
        for (QLegendMarker* m : legende->markers(ligne))
            QObject::connect(m, &QLegendMarker::clicked, m, [m, ligne]() { _basculer_courbe(m, ligne); });

    Toile* vue = _vue(graphique, t);
    vue->setMinimumHeight(hauteur);
    vue->libelles = libelles;
    std::vector<std::pair<QString, std::vector<double>>> figures;
    // The exported figures are the undivided ones, bars first and then curves.
    for (const auto* liste : {&barres_r, &courbes_r})
        for (const series::Serie& s : *liste) figures.emplace_back(s.nom, s.valeurs);
    vue->tsv = _tsv(libelles, figures);
    if (serie) _brancher_barres(vue, serie, libelles);
    for (QLineSeries* ligne : lignes) {
        QObject::connect(ligne, &QLineSeries::clicked, vue,
                         [vue, libelles](const QPointF& p) { vue->cliquer(_libelle_du_point(libelles, p.x())); });
        QObject::connect(ligne, &QLineSeries::hovered, vue, [vue](const QPointF&, bool etat) { vue->survoler(etat); });
    }
    return vue;
}

Toile* courbe(const QStringList& libelles, const std::vector<series::Serie>& courbes, const QString& titre,
              const theme::Theme* theme, const QString& unite, bool aire) {
    // With no bars passed, the first line series found in the chart is the first curve.
    Toile* vue = barres_et_courbes(libelles, {}, courbes, titre, theme, unite);
    if (!aire || courbes.empty()) return vue;
    QChart* graphique = vue->chart();
    QLineSeries* premiere = nullptr;
    for (QAbstractSeries* s : graphique->series())
        if ((premiere = qobject_cast<QLineSeries*>(s))) break;
    if (!premiere) return vue;
    // The area gets a copy of the points as its upper edge, so the visible curve keeps its own
    // pen, markers and mouse handlers. The points are already divided, which suits the shared
    // axes.
    auto* haut = new QLineSeries;
    haut->append(premiere->points());
    auto* surface = new QAreaSeries(haut);
    // QAreaSeries does not take ownership of its edge lines, so the copy is made its child and is
    // deleted with it. The pointer kept in the view below is therefore valid only as long as the
    // area exists.
    haut->setParent(surface);
    vue->haut_de_l_aire = haut;
    QColor remplissage = premiere->pen().color();
    remplissage.setAlphaF(0.18);
    surface->setBrush(remplissage);
    surface->setPen(Qt::NoPen);
    graphique->addSeries(surface);
    // The area must use the same two axes as the curve, or its edge would not follow the line.
    for (QAbstractAxis* axe : graphique->axes()) surface->attachAxis(axe);
    // The area would otherwise add a second legend entry beside that of its curve.
    for (QLegendMarker* m : graphique->legend()->markers(surface)) m->setVisible(false);
    // One filled curve has nothing to be told apart from; without the fill the function has
    // returned earlier and the legend stays.
    if (courbes.size() == 1) graphique->legend()->hide();
    return vue;
}

}  // namespace graphiques
