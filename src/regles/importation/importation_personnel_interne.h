#pragma once
// What the staff engines' files share: small readers of a line's values.
#include "regles/importation/importation_eleves.h"
#include "regles/tableur/tableur_cles.h"
#include "socle/litteral.h"

#include <optional>

namespace importation::personnel_interne {

using litteral::u;

inline QString plie(const QString& texte) { return tableur::cle(tableur::Valeur(texte)); }

// The whole number a read value holds (none for anything else).
inline std::optional<long long> entier_lu(const LigneLue& ligne, const QString& cle) {
    const auto it = ligne.donnees.constFind(cle);
    if (it == ligne.donnees.constEnd() || !*it) return std::nullopt;
    if (const auto* n = std::get_if<std::optional<long long>>(&**it)) return *n;
    return std::nullopt;
}

// The words a read list holds (none for anything else).
inline QStringList liste_lue(const LigneLue& ligne, const QString& cle) {
    const auto it = ligne.donnees.constFind(cle);
    if (it == ligne.donnees.constEnd() || !*it) return {};
    if (const auto* l = std::get_if<QStringList>(&**it)) return *l;
    return {};
}

}  // namespace importation::personnel_interne
