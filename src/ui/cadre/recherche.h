// The command palette and the keyboard help, under the name the workspace knows them by: the
// palette window lives in ui/palette, the help page in ui/aide.
#pragma once

#include "ui/cadre/aide.h"
#include "ui/cadre/palette.h"

namespace ui::recherche {
using aide::PageRaccourcis;
}  // namespace ui::recherche
