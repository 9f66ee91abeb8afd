// French elision of the preposition « de » before a vowel or a mute h.
#pragma once

#include <QString>

namespace elision {

// "de " before `mot`, elided before a vowel or a mute h: "de mars", "d'octobre", "d'août".
QString de(const QString& mot);

}  // namespace elision
