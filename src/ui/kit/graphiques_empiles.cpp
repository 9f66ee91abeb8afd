// The lying bar charts of the toolkit: stacked segments or bars side by side, their labels read
// whole on the left; the clickable legend on top of them.
#include "ui/kit/graphiques.h"
#include "ui/kit/graphiques_interne.h"

#include "ui/kit/theme.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLegend>
#include <QLegendMarker>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace graphiques {

// Shows shortened labels and keeps the whole ones in the "couches" property. They are expected in
// axis order, from the bottom up, so the caller reverses them first.
QBarCategoryAxis* _axe_couche(const QStringList& libelles, const theme::Theme& t) {
    auto* axe = new QBarCategoryAxis;
    axe->append(_affiches(_courts(libelles)));
    axe->setProperty("couches", libelles);
    axe->setLabelsBrush(theme::couleur(t.texte));
    axe->setLabelsFont(_police(t, 8));
    axe->setGridLineVisible(false);
    axe->setLinePen(QPen(Qt::NoPen));
    axe->setTruncateLabels(false);
    return axe;
}

void _titrer_echelle(QValueAxis* axe, const QString& suffixe, const QString& unite, const theme::Theme& t) {
    const QString titre = titre_d_echelle(suffixe, unite);
    if (!axe || titre.isEmpty()) return;
    axe->setTitleText(_echappe(titre));
    axe->setTitleBrush(theme::couleur(t.texte_tenu));
    axe->setTitleFont(_police(t, 7));
}

// Has to run after the series is added to the chart, since the toggles are connected to its legend
// markers. A null serie gets the styling without toggles.
void _legende(QChart* graphique, const theme::Theme& t, QAbstractBarSeries* serie) {
    if (!graphique) return;
    QLegend* legende = graphique->legend();
    legende->setVisible(true);
    legende->setProperty("souple", true);
    legende->setAlignment(Qt::AlignTop);
    legende->setLabelColor(theme::couleur(t.texte_faible));
    legende->setFont(_police(t, 8));
    legende->setInteractive(true);
    if (!serie) return;
    for (QLegendMarker* m : legende->markers(serie))
        QObject::connect(m, &QLegendMarker::clicked, m, [m]() { _basculer(m); });
}

Toile* barres_empilees(const QStringList& libelles, const std::vector<series::Serie>& series_, const QString& titre,
                       const theme::Theme* theme_, const QString& unite, bool horizontal, bool empile) {
    // Upright bars are left entirely to the general drawing, with no curves.
    if (!horizontal) return barres_et_courbes(libelles, series_, {}, titre, theme_, unite, HAUTEUR, empile);
    const theme::Theme& t = theme_ ? *theme_ : theme::Theme::actuel();
    const QStringList teintes = _teintes(t, static_cast<int>(series_.size()));
    std::vector<double> piles;
    // The scale follows the longest bar: the total of each category when stacked, otherwise each
    // value by itself.
    if (empile) {
        for (qsizetype i = 0; i < libelles.size(); ++i) {
            double total = 0.0;
            for (const series::Serie& s : series_)
                if (static_cast<std::size_t>(i) < s.valeurs.size()) total += s.valeurs[static_cast<std::size_t>(i)];
            piles.push_back(total);
        }
    } else {
        for (const series::Serie& s : series_) piles.insert(piles.end(), s.valeurs.begin(), s.valeurs.end());
    }
    const auto [diviseur, suffixe] = _echelle(piles);
    QChart* graphique = _graphique(titre, t);
    // A vertical category axis counts from the bottom, so the labels are reversed to put the first
    // one on top. Values, tooltips and clicks must all follow this reversed order.
    QStringList renverses = libelles;
    std::reverse(renverses.begin(), renverses.end());

    QAbstractBarSeries* serie = empile ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries)
                                       : static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries);
    std::vector<Ensemble> ensembles;
    for (std::size_t i = 0; i < series_.size(); ++i) {
        const series::Serie& s = series_[i];
        // A series shorter than the labels lacks its last categories, the lowest bars once reversed.
        std::vector<double> valeurs(s.valeurs.rbegin(), s.valeurs.rend());
        // With four labels, the values 5 and 7 are reversed to 7, 5 and padded to 0, 0, 7, 5,
        // which puts 5 on the top bar, under the first label.
        if (valeurs.size() < static_cast<std::size_t>(libelles.size()))
            valeurs.insert(valeurs.begin(), static_cast<std::size_t>(libelles.size()) - valeurs.size(), 0.0);
        const QString couleur = s.ton.isEmpty() ? teintes.value(static_cast<qsizetype>(i)) : teinte(t, s.ton);
        ensembles.push_back(Ensemble{s.nom, valeurs, couleur});
    }
    // The series is filled in place, so the returned pointer is not needed. Value labels and bar
    // width are changed after it because it sets both.
    _serie_de_barres(ensembles, t, renverses, unite, diviseur, graphique, serie);
    serie->setLabelsVisible(false);
    if (!empile) serie->setBarWidth(0.8);
    graphique->addSeries(serie);

    QBarCategoryAxis* y = _axe_couche(renverses, t);
    const double maximum = piles.empty() ? 0.0 : *std::max_element(piles.begin(), piles.end()) / diviseur;
    // Counts (whole numbers, not scaled) are read on whole ticks, as the plain bars do.
    bool entiers = diviseur == 1.0 && !piles.empty() && maximum <= 50.0;
    // One fraction or non-finite value brings back the ordinary ticks.
    for (double v : piles) entiers = entiers && std::isfinite(v) && v == std::trunc(v);
    QValueAxis* x = _axe_valeurs(maximum, t, entiers);
    _titrer_echelle(x, suffixe, unite, t);
    graphique->addAxis(y, Qt::AlignLeft);
    graphique->addAxis(x, Qt::AlignBottom);
    serie->attachAxis(y);
    serie->attachAxis(x);
    _legende(graphique, t, serie);

    Toile* vue = _vue(graphique, t);
    // Side by side, each category needs 20 pixels per series plus a gap of 8: three series take
    // 68, so ten categories ask for 680 + 90 = 770 pixels. A stack takes 26 whatever the number of
    // series.
    const int par_categorie = empile ? 26 : 20 * static_cast<int>(series_.size()) + 8;
    vue->setMinimumHeight(std::max(HAUTEUR, par_categorie * static_cast<int>(libelles.size()) + 90));
    vue->libelles = libelles;
    std::vector<std::pair<QString, std::vector<double>>> figures;
    // The export uses the original order and lengths, not the reversed and padded values that are
    // drawn.
    for (const series::Serie& s : series_) figures.emplace_back(s.nom, s.valeurs);
    vue->tsv = _tsv(libelles, figures);
    // Bar indices count from the bottom, so the reversed labels are passed; the original list
    // would name the wrong bar.
    _brancher_barres(vue, serie, renverses);
    return vue;
}

}  // namespace graphiques
