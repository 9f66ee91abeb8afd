/*
 * Builds the bar chart of a distribution in one pass over its pairs, then attaches a hover handler
 * that finds the full class label by the rank of the bar.
 */
#include "ui/enseignant/repartition_notes.h"

#include "ui/kit/graphiques.h"
#include "ui/kit/theme.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QValueAxis>

#include <algorithm>

namespace repartition_notes {

Toile* histogramme(const std::vector<std::pair<QString, double>>& serie, const QString& titre,
                   const theme::Theme* theme_, const QString& unite, const QString& ton) {
    const theme::Theme& t = theme_ ? *theme_ : theme::Theme::actuel();
    auto* ensemble = new QBarSet(titre);
    // Each pair adds one item to both lists and one bar, so one rank serves all three. A label
    // "8–10" goes whole into classes and as "8" into bas.
    QStringList classes, bas;
    double plus_haut = 0.0;
    for (const auto& [libelle, valeur] : serie) {
        ensemble->append(valeur);
        classes << libelle;
        // The axis of a narrow chart: the low bound only. Two classes never share one.
        bas << libelle.section(QStringLiteral("–"), 0, 0);
        // Starting from 0.0, an empty series hands over 0 as its maximum.
        plus_haut = std::max(plus_haut, valeur);
    }
    ensemble->setColor(theme::couleur(graphiques::ton_de(t, ton)));
    ensemble->setBorderColor(theme::couleur(t.fond_2));
    QChartView* vue = graphiques::vue_en_barres(ensemble, bas, plus_haut, titre, 0.95, t);
    vue->setProperty("titre", titre);
    vue->setProperty("unite", unite);
    vue->setProperty("classes", classes);
    // The labels are captured by copy because the handler outlives this call; vue as context ends
    // the connection with the view.
    QObject::connect(ensemble, &QBarSet::hovered, vue, [vue, classes, ensemble, unite](bool dessus, int rang) {
        if (!dessus || rang < 0 || rang >= classes.size()) {
            vue->setToolTip(QString());
            return;
        }
        vue->setToolTip(classes.at(rang) + QStringLiteral(" : ") + QString::number(ensemble->at(rang)) +
                        (unite.isEmpty() ? QString() : QStringLiteral(" ") + unite));
    });
    return vue;
}

}  // namespace repartition_notes
