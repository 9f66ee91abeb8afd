// The projection card of the profitability screen: what the year gives with more pupils, set on
// a counter, and how many more pupils it takes to earn a typed amount more per year. Everything
// is computed here, at each step of the counter and each keystroke, from the bases the screen
// hands over at each load: no request, no wait.
#pragma once

#include "regles/compta/projection.h"
#include "ui/kit/widgets.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class QLabel;
class QSpinBox;

namespace nombre {
class ChampNombre;
}

namespace ui::etablissement {

class Simulateur : public widgets::Carte {
    Q_OBJECT
public:
    explicit Simulateur(QWidget* parent = nullptr);

    // Takes the bases of the last load, writes the sentence that states them, then answers the
    // counter and the typed amount again; both inputs stay as the user left them.
    void poser(const ::projection::Projection& bases);
    // The five figure cards for the counter's value; nothing before the first bases.
    void recalculer();
    // The answer to the typed amount, and the counter moved to it; nothing before the first bases.
    void chercher();

    // The card of a key ("gain", "classes", "cout", "resultat", "mensuel"); nullptr for another.
    widgets::CarteChiffre* carte(const QString& cle) const;

    std::optional<::projection::Projection> projection{};
    QLabel* hypotheses;
    QSpinBox* eleves;
    nombre::ChampNombre* objectif;
    QLabel* symbole;
    QLabel* reponse;
    widgets::GrilleDeCartes* grille;
    // The figure cards by key, in their order in the grid.
    QList<std::pair<QString, widgets::CarteChiffre*>> cartes;
};

}  // namespace ui::etablissement
