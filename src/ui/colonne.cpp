/*
 * Nests three layouts: an outer column, a row held between two stretches, and a fixed-width widget
 * whose own layout takes the content.
 */
#include "ui/colonne.h"

#include <QHBoxLayout>

namespace colonne {

QVBoxLayout* colonne_centree(QWidget* parent, int espacement) {
    auto* dehors = new QVBoxLayout(parent);
    dehors->setContentsMargins(24, 24, 24, 24);
    dehors->addStretch(4);
    auto* rangee = new QHBoxLayout();
    rangee->addStretch(1);
    auto* porteur = new QWidget(parent);
    porteur->setFixedWidth(LARGEUR);
    auto* dedans = new QVBoxLayout(porteur);
    dedans->setContentsMargins(0, 0, 0, 0);
    dedans->setSpacing(espacement);
    dedans->setAlignment(Qt::AlignTop);
    rangee->addWidget(porteur);
    rangee->addStretch(1);
    dehors->addLayout(rangee);
    // Of 90 spare pixels, the stretches put 40 above and 50 below.
    dehors->addStretch(5);
    return dedans;
}

}  // namespace colonne
