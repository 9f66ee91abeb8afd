// What the parts of the workspace share among themselves and nothing else sees.
#pragma once

#include "catalogue/menu.h"

#include <QString>

namespace espace::interne {

inline QString prefixe() { return QString::fromLatin1(menu::PREFIXE_RESSOURCE); }

}  // namespace espace::interne
