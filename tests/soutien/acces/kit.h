// The tests' door into the widget kit (src/ui/kit): one forwarder per handler or state a
// test reaches, named like the member.
#pragma once

#include <utility>

#include "ui/kit/carte.h"
#include "ui/kit/vignettes.h"

namespace essai {

template <> struct Acces<carte::Toile> {
    carte::Toile* o;
    template <class... A> decltype(auto) _pixmap(A&&... a) { return o->_pixmap(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _point_sous(A&&... a) { return o->_point_sous(std::forward<A>(a)...); }
};

template <> struct Acces<vignettes::Vignettes> {
    vignettes::Vignettes* o;
    auto& _en_attente() { return o->_en_attente; }
    auto& _fil() { return o->_fil; }
};

}  // namespace essai
