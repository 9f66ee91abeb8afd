// The skeleton of the office's screens made of figures rather than rows: a header whose subtitle
// says what is looked at, and a grid of figure cards read at a glance, never sorted. A screen on
// it computes its indicators; the skeleton lays them as cards in reading order, under the
// subtitle. Loading, the banner and the network state belong to the screen base.
#pragma once

#include "ui/kit/cartes.h"
#include "ui/kit/ecran.h"

#include <QString>

#include <tuple>
#include <vector>

namespace graphiques {
class Toile;
}
namespace widgets {
class Carte;
class GrilleDeCartes;
}  // namespace widgets

namespace ui::etablissement {

// What a figure screen reads for a demand: the top row, the bottom row (reading order only: one
// grid decides where lines break) and the header subtitle.
using Lecture = std::tuple<std::vector<cartes::Indicateur>, std::vector<cartes::Indicateur>, QString>;

// A titled card holding one chart: the chart's height bounded to the standard one, and a ring of
// the accent when the keyboard reaches it (its menu then opens with the menu key).
widgets::Carte* carte_de_graphique(const QString& titre, graphiques::Toile* toile);

class EcranChiffres : public ecran::EcranMetier {
    Q_OBJECT
public:
    // `titre` and `vide` are the subclass's title and the subtitle used when it gives none.
    EcranChiffres(const QString& titre, const QString& vide, api::client::ClientApi* client,
                  const capacites::Capacites* capacites, cache::Cache* cache = nullptr, QWidget* parent = nullptr);

    const QString vide;
    widgets::GrilleDeCartes* cartes;

    // The indicators and the subtitle for a demand; HorsLigne and ErreurApi go out of it.
    virtual Lecture indicateurs(const ecran::Demande& demande) = 0;

protected:
    // Reads the indicators once, then replaces the subtitle and every card; a failure of the
    // read leaves both as they were.
    void peupler(const ecran::Demande& demande) override;
    // Inserts a block just before the body's final stretch, after the blocks inserted before it.
    void inserer_bloc(QWidget* bloc);
    void inserer_rangee(QLayout* rangee);
};

}  // namespace ui::etablissement
