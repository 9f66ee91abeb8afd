// The tests' door into the pages a resource screen opens (the journal entry, the weekly-slot
// form and its occupancy preview).
#pragma once

#include "ui/enseignant/creneau.h"
#include "ui/etablissement/saisie_ecriture.h"
#include "ui/kit/acces.h"

namespace essai {

template <> struct Acces<saisie_ecriture::NouvelleEcriture> {
    saisie_ecriture::NouvelleEcriture* o;
    QString _texte(int rang, int colonne) const { return o->_texte(rang, colonne); }
};

template <> struct Acces<emploi_souple::ApercuOccupation> {
    emploi_souple::ApercuOccupation* o;
    int _hauteur() const { return o->_hauteur(); }
    double _y(const Json& valeur) const { return o->_y(valeur); }
};

template <> struct Acces<emploi_souple::FormulaireCreneau> {
    emploi_souple::FormulaireCreneau* o;
    std::vector<Json> _creneaux_de_l_ecole(const QString& classe) const { return o->_creneaux_de_l_ecole(classe); }
    QString _nom(const QString& ressource, const QString& identifiant, const QString& cle) const {
        return o->_nom(ressource, identifiant, cle);
    }
};

}  // namespace essai
