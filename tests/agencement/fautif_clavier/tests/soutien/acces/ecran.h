// The door into the screen of the fixture: one handler, one field.
#pragma once

#include "ui/kit/acces.h"

#include <utility>

namespace essai {

template <> struct Acces<ecran::Ecran> {
    ecran::Ecran* o;
    template <class... A> decltype(auto) _enregistrer_la_ligne(A&&... a) {
        return o->_enregistrer_la_ligne(std::forward<A>(a)...);
    }
    template <class... A> decltype(auto) _tic(A&&... a) { return o->_tic(std::forward<A>(a)...); }
    auto& _table() { return o->_table; }
    auto& _filtre() { return o->_filtre; }
};

}  // namespace essai
