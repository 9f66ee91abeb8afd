// The product's logotypes and icons.
#pragma once

#include <QString>

namespace logo {

// The packaged resources of the application (logotypes, icon set, the application icon
// "mirevo-icone.png"), compiled into the program from ressources/ under this prefix.
inline const QString RESSOURCES = QStringLiteral(":/ressources");

}  // namespace logo
