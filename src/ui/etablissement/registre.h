// The establishment screens the workspace opens, by menu code: the one table that knows them all.
// No screen includes it, so the screens and their registry do not reach each other both ways.
#pragma once

#include "ui/kit/ecran.h"

namespace ui::etablissement {

// The establishment screens by menu code, in their order; a code whose screen is not built yet
// is absent (the workspace keeps its placeholder).
const ecran::Registre& ECRANS_ETABLISSEMENT();

}  // namespace ui::etablissement
