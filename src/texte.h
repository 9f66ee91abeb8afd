// The form of a text as one searches it: without accents and without case.
#pragma once

#include <QString>

namespace texte {

// Lower-cased (full Unicode mapping), decomposed (NFD), every non-spacing mark dropped.
QString plat(const QString& texte);

}  // namespace texte
