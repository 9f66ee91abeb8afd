// What a list's charts show, read as a person copies a chart's figures.
#pragma once

#include "soutien/acces/ressource.h"
#include "ui/kit/graphiques.h"

#include <QHBoxLayout>

#include <map>

namespace soutien {

// Adds to `barres` the value of each bar of `toile`, by its label, as the chart copies its
// figures: a header line, then a label and its value per line, tab-separated.
inline void ajouter_les_barres(const graphiques::Toile& toile, std::map<QString, double>& barres) {
    const QStringList lignes = toile.tsv.split(QLatin1Char('\n'));
    for (qsizetype k = 1; k < lignes.size(); ++k) {
        const QStringList cellules = lignes[k].split(QLatin1Char('\t'));
        if (cellules.size() >= 2)
            barres[cellules[0]] += QString(cellules[1]).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    }
}

// The chart of the list titled `titre`: the value of each bar, by its label. Empty while the chart
// is not drawn.
inline std::map<QString, double> barres_du_graphique(ressource::EcranRessource& e, const QString& titre) {
    std::map<QString, double> r;
    QHBoxLayout* rangee = essai::acces(e)._rangee_graphiques();
    for (int i = 0; rangee && i < rangee->count(); ++i) {
        QWidget* carte = rangee->itemAt(i)->widget();
        auto* toile = carte ? carte->findChild<graphiques::Toile*>(QStringLiteral("Graphique")) : nullptr;
        if (!toile || toile->property("titre").toString() != titre) continue;
        ajouter_les_barres(*toile, r);
    }
    return r;
}

}  // namespace soutien
