// CTest label: import_modele
// What the tests of the template import share: the sentence a call refuses with.
#pragma once

#include "regles/modeles/import_modele.h"
#include "socle/litteral.h"

#include <string>

namespace essai_import {

// The sentence of the ImportImpossible a call raises, "" when it raises none.
template <class F> std::string refus(F&& f) {
    try {
        f();
        return {};
    } catch (const ImportImpossible& e) {
        return e.message().toStdString();
    }
}

using litteral::u;

}  // namespace essai_import
