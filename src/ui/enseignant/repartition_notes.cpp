#include "ui/enseignant/repartition_notes.h"

#include "ui/kit/graphiques.h"
#include "ui/kit/theme.h"
#include "socle/valeurs.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QValueAxis>

#include <cmath>

namespace repartition_notes {

namespace {

double deux_decimales(double v) { return std::round(v * 100.0) / 100.0; }


}  // namespace

QString borne(double valeur) {
    if (valeur == std::floor(valeur) && std::fabs(valeur) < 1e15) return QString::number(static_cast<long long>(valeur));
    return QString::number(valeur, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(','));
}

series::Donnees histogramme_d_une_evaluation(const QStringList& valeurs, double bareme) {
    const double sur = (std::isfinite(bareme) && bareme > 0) ? bareme : 20.0;
    std::vector<double> bornes;
    for (int i = 0; i <= 10; ++i) bornes.push_back(deux_decimales(sur * i / 10.0));
    std::vector<double> comptes(10, 0.0);
    for (const QString& brute : valeurs) {
        QString t = valeurs::sans_blancs(brute);
        if (t.isEmpty()) continue;
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool lu = false;
        const double v = t.toDouble(&lu);
        if (!lu || !std::isfinite(v) || v < 0 || v > sur) continue;
        for (int k = 0; k < 10; ++k) {
            const bool derniere = k == 9;
            if (v >= bornes[k] && (v < bornes[k + 1] || (derniere && v <= bornes[k + 1]))) {
                comptes[k] += 1;
                break;
            }
        }
    }
    series::Donnees d;
    for (int k = 0; k < 10; ++k) d.libelles << borne(bornes[k]) + QStringLiteral("–") + borne(bornes[k + 1]);
    d.barres.push_back(series::Serie{QStringLiteral("Élèves"), comptes, QStringLiteral("accent")});
    return d;
}

Toile* histogramme(const std::vector<std::pair<QString, double>>& serie, const QString& titre,
                   const theme::Theme* theme_, const QString& unite, const QString& ton) {
    const theme::Theme& t = theme_ ? *theme_ : theme::Theme::actuel();
    auto* ensemble = new QBarSet(titre);
    QStringList classes, bas;
    double plus_haut = 0.0;
    for (const auto& [libelle, valeur] : serie) {
        ensemble->append(valeur);
        classes << libelle;
        // The axis of a narrow chart: the low bound only. Two classes never share one.
        bas << libelle.section(QStringLiteral("–"), 0, 0);
        plus_haut = std::max(plus_haut, valeur);
    }
    ensemble->setColor(theme::couleur(graphiques::ton_de(t, ton)));
    ensemble->setBorderColor(theme::couleur(t.fond_2));
    QChartView* vue = graphiques::vue_en_barres(ensemble, bas, plus_haut, titre, 0.95, t);
    vue->setProperty("titre", titre);
    vue->setProperty("unite", unite);
    vue->setProperty("classes", classes);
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
