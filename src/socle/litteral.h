// A French text written in the source, as the workstation shows it: the source files are UTF-8,
// and `u("Élève")` is the same text as QString::fromUtf8("Élève").
#pragma once

#include <QString>

namespace litteral {

inline QString u(const char* texte) { return QString::fromUtf8(texte); }

}  // namespace litteral
