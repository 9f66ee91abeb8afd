// What a screen decides about its figures, apart from how they are drawn: an indicator is a
// plain value (what it counts, the figure already written for reading, a tone, a line under it,
// an icon), and `carte_chiffre` turns it into the kit's figure card. Screens take their
// indicators and their cards from here.
#pragma once

#include "ui/kit/widgets.h"

#include <QString>

namespace cartes {

using widgets::Carte;
using widgets::CarteChiffre;

// One figure; immutable, equal when its fields are.
struct Indicateur {
    Indicateur(QString libelle, QString valeur, QString ton = QString(), QString precision = QString(),
               QString icone = QString())
        : libelle(std::move(libelle)),
          valeur(std::move(valeur)),
          ton(std::move(ton)),
          precision(std::move(precision)),
          icone(std::move(icone)) {}

    const QString libelle;    // what the figure counts: the card's label
    const QString valeur;     // the figure, already written for reading
    const QString ton;        // colours the figure only when it is one of the kit's tones
    const QString precision;  // a short line under the figure
    const QString icone;      // the card's icon; empty lets the card choose from the label

    bool operator==(const Indicateur&) const = default;
};

// A new figure card without parent: the label, the figure, the precision, the tone and the icon
// of `indicateur`, no unit.
CarteChiffre* carte_chiffre(const Indicateur& indicateur);

}  // namespace cartes
