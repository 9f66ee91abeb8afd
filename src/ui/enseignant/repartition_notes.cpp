#include "ui/enseignant/repartition_notes.h"

#include "socle/valeurs.h"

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

}  // namespace repartition_notes
