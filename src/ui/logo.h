// The product's logotypes and icons.
#pragma once

#include <QString>

namespace logo {

// The packaged resources of the application (logotypes, icon set, the application icon
// "mirevo-icone.png"), compiled into the program from ressources/ at the root of its resources.
inline const QString RESSOURCES = QStringLiteral(":");

}  // namespace logo
