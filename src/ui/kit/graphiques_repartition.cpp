// The one-series distribution of the toolkit: lying bars, the largest on top or in the order
// received, their long labels read whole, the value axis across zero for negative values.
#include "ui/kit/graphiques.h"
#include "ui/kit/graphiques_interne.h"

#include "ui/kit/theme.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QValueAxis>

#include <algorithm>

namespace graphiques {

Toile* repartition(const Serie& serie_, const QString& titre, const theme::Theme* theme_, const QString& unite,
                   bool trier, const QString& ton) {
    const theme::Theme& t = theme_ ? *theme_ : theme::Theme::actuel();
    // Bottom up: the first category of a lying axis is the lowest bar.
    Serie triees = serie_;
    if (trier)
        std::stable_sort(triees.begin(), triees.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    else
        std::reverse(triees.begin(), triees.end());
    QStringList libelles;
    std::vector<double> valeurs;
    for (const auto& [libelle, valeur] : triees) {
        libelles << libelle;
        valeurs.push_back(valeur);
    }
    QChart* graphique = _graphique(titre, t);
    const auto [diviseur, suffixe] = _echelle(valeurs);
    const QString nom = titre.isEmpty() ? QStringLiteral("Valeur") : titre;
    auto* serie = new QHorizontalBarSeries;
    _serie_de_barres({Ensemble{nom, valeurs, teinte(t, ton)}}, t, libelles, unite, diviseur, graphique, serie);
    // Shown whatever the room: the view fits the labels of upright bars only.
    serie->setBarWidth(0.6);
    serie->setLabelsVisible(true);
    serie->setProperty("etiquettes", QVariant());
    graphique->addSeries(serie);

    QBarCategoryAxis* y = _axe_couche(libelles, t);
    const double plus_bas = valeurs.empty() ? 0.0 : *std::min_element(valeurs.begin(), valeurs.end());
    const double plus_haut = valeurs.empty() ? 0.0 : *std::max_element(valeurs.begin(), valeurs.end());
    QValueAxis* x = _axe_signe(plus_bas / diviseur, plus_haut / diviseur, t);
    _plafonner(x, unite, plus_bas, plus_haut);
    _titrer_echelle(x, suffixe, unite, t);
    graphique->addAxis(y, Qt::AlignLeft);
    graphique->addAxis(x, Qt::AlignBottom);
    serie->attachAxis(y);
    serie->attachAxis(x);

    Toile* vue = _vue(graphique, t);
    vue->setMinimumHeight(std::max(HAUTEUR, 26 * static_cast<int>(libelles.size()) + 70));
    QStringList lus = libelles;
    std::reverse(lus.begin(), lus.end());
    vue->libelles = lus;
    vue->tsv = _tsv(lus, {{nom, std::vector<double>(valeurs.rbegin(), valeurs.rend())}});
    _brancher_barres(vue, serie, libelles);
    return vue;
}

}  // namespace graphiques
