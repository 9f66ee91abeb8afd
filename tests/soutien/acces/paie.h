// The tests' door into the pay screens (src/ui/paie): one forwarder per handler or state a
// test reaches, named like the member.
#pragma once

#include <utility>

#include "ui/paie/paie.h"

namespace essai {

template <> struct Acces<ui::paie::EcranPaie> {
    ui::paie::EcranPaie* o;
    template <class... A> static decltype(auto) _explication(A&&... a) {
        return ui::paie::EcranPaie::_explication(std::forward<A>(a)...);
    }
    static QString _periode(const Json& fiche) { return ui::paie::EcranPaie::_periode(fiche); }
    template <class... A> static decltype(auto) _ton(A&&... a) {
        return ui::paie::EcranPaie::_ton(std::forward<A>(a)...);
    }
};

template <> struct Acces<ui::paie::PageApercuPaie> {
    ui::paie::PageApercuPaie* o;
    template <class... A> decltype(auto) _menu_de_l_apercu(A&&... a) {
        return o->_menu_de_l_apercu(std::forward<A>(a)...);
    }
};

}  // namespace essai
