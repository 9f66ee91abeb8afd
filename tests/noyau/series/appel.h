// CTest label: series_scolaires
// A catalogue series called by its name, as the resource screen calls it.
#pragma once

#include "regles/series/series.h"

#include <gtest/gtest.h>

#include <QHash>

#include <map>
#include <optional>

namespace essai_scolaires {

using series::Donnees;
using series::Lignes;

// The other resources of the mirror, by name; an unknown name gives no row.
inline series::Autres autres_de(std::map<QString, Lignes> tables = {}) {
    return [tables = std::move(tables)](const QString& nom) -> const Lignes& {
        static const Lignes aucune;
        const auto it = tables.find(nom);
        return it == tables.end() ? aucune : it->second;
    };
}

inline Donnees appeler(const char* nom, const Lignes& lignes, const series::Autres& autres = autres_de(),
                       bool tout = true, std::optional<QDate> aujourdhui = std::nullopt) {
    const series::FonctionSerie* f = series::serie_nommee(QString::fromUtf8(nom));
    if (!f) {
        ADD_FAILURE() << "aucune série " << nom;
        return {};
    }
    std::optional<Donnees> d = (*f)(lignes, autres, tout, aujourdhui);
    if (!d) {
        ADD_FAILURE() << nom << " ne rend rien";
        return {};
    }
    return std::move(*d);
}

// The bar series' names, values and tones, apart.
inline QStringList noms(const Donnees& d) {
    QStringList n;
    for (const series::Serie& s : d.barres) n << s.nom;
    return n;
}

inline QStringList tons(const Donnees& d) {
    QStringList t;
    for (const series::Serie& s : d.barres) t << s.ton;
    return t;
}

inline std::vector<double> valeurs_de(const Donnees& d, const QString& serie) {
    for (const series::Serie& s : d.barres)
        if (s.nom == serie) return s.valeurs;
    ADD_FAILURE() << "aucune série " << serie.toStdString();
    return {};
}

// The value of one label of a one-series chart; none when the label is not drawn.
inline std::optional<double> valeur(const Donnees& d, const QString& libelle) {
    for (const auto& [l, v] : d.couples())
        if (l == libelle) return v;
    return std::nullopt;
}

inline std::optional<QString> classe(const Donnees& d, const Json& ligne) {
    if (!d.classer) {
        ADD_FAILURE() << "pas de classeur";
        return std::nullopt;
    }
    return d.classer(ligne);
}

}  // namespace essai_scolaires
