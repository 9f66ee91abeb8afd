// CTest label: grande_ecole_suite
// The home's figure of a label, read from its card as the person reads it.
#pragma once

#include "ui/enseignant/accueil.h"
#include "ui/kit/widgets.h"

#include <QString>

namespace essai_grande_ecole {

// The figure of the home's card `libelle` (shown in capitals); empty when no card says it.
inline QString valeur_de(const accueil::EcranAccueil& e, const QString& libelle) {
    for (QWidget* w : e.bord->cartes)
        if (auto* c = qobject_cast<widgets::CarteChiffre*>(w); c && c->etiquette->text() == libelle.toUpper())
            return c->valeur->text();
    return {};
}

}  // namespace essai_grande_ecole
