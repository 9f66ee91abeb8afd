/*
 * Builds nested layouts that hold a fixed-width box in the middle of a screen, and hands back the
 * innermost one to fill.
 */
#include "ui/kit/colonne.h"

#include "socle/erreurs.h"

#include <QHBoxLayout>

namespace colonne {

QVBoxLayout* colonne_centree(QWidget* parent, int espacement) {
    // Both refusals come before anything is created, so a failed call leaves the screen untouched.
    if (!parent) throw Erreur(QStringLiteral("La colonne centrée n'a pas d'écran où se poser."));
    if (parent->layout())
        throw Erreur(QStringLiteral("L'écran a déjà sa disposition : la colonne centrée ne peut s'y poser."));
    auto* dehors = new QVBoxLayout(parent);
    dehors->setContentsMargins(24, 24, 24, 24);
    auto* rangee = new QHBoxLayout();
    rangee->addStretch(1);
    auto* boite = new QWidget(parent);
    boite->setFixedWidth(LARGEUR);
    auto* dedans = new QVBoxLayout(boite);
    dedans->setContentsMargins(0, 0, 0, 0);
    dedans->setSpacing(espacement);
    dedans->setAlignment(Qt::AlignTop);
    rangee->addWidget(boite);
    rangee->addStretch(1);
    // With 900 pixels free, 400 go above and 500 below.
    dehors->addStretch(4);
    dehors->addLayout(rangee);
    dehors->addStretch(5);
    return dedans;
}

}  // namespace colonne
