// Folded text: the form of a text as one searches and sorts it, without accents and without case.
// Every search, match and sort of the workstation folds both sides with `plat`.
#pragma once

#include "socle/json.h"

#include <QString>

namespace texte {

// Lower case, canonical decomposition (NFD), every non-spacing mark (category Mn) dropped.
// Nothing else changes: spaces, punctuation, ligatures and compatibility forms stay.
// "Élève" -> "eleve", "NOËL" -> "noel", "Œuvre" -> "œuvre", "Straße" -> "straße".
QString plat(const QString& texte);
// A value that is not text is folded from its text form (12 -> "12", true -> "true").
QString plat(const Json& valeur);

// Unicode's default full lower-case mapping, final sigma included ("ΟΔΟΣ" -> "οδος"),
// without any language's special rules.
QString minuscules(const QString& texte);

}  // namespace texte
