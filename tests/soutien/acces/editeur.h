// The tests' door into the template editor: its outline items and its chosen block.
#pragma once

#include "ui/editeur/editeur_modele.h"
#include "ui/kit/acces.h"

namespace essai {

template <> struct Acces<editeur_modele::EditeurModele> {
    editeur_modele::EditeurModele* o;

    auto& _items() { return o->_items; }
    auto& _choisi() { return o->_choisi; }
};

}  // namespace essai
