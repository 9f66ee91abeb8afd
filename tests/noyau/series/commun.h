// CTest label: series_catalogue
// What the catalogue series tests share: other resources served by reference from a table, the
// names of a record's series, and the series' values by label.
#pragma once

#include "regles/series/series.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace essai_catalogue {

// The other resources of a test, read by name as the resource screen serves them.
struct Autres {
    std::map<QString, series::Lignes> ressources;

    series::Autres lecteur() const {
        return [this](const QString& nom) -> const series::Lignes& {
            static const series::Lignes aucune;
            const auto it = ressources.find(nom);
            return it == ressources.end() ? aucune : it->second;
        };
    }
};

inline QStringList noms(const series::Donnees& d) {
    QStringList n;
    for (const series::Serie& s : d.barres) n << s.nom;
    return n;
}

inline QStringList tons(const series::Donnees& d) {
    QStringList t;
    for (const series::Serie& s : d.barres) t << s.ton;
    return t;
}

// The value of series `serie` over `libelle`; none when either is missing.
inline std::optional<double> valeur(const series::Donnees& d, const QString& serie, const QString& libelle) {
    const qsizetype i = d.libelles.indexOf(libelle);
    if (i < 0) return std::nullopt;
    for (const series::Serie& s : d.barres)
        if (s.nom == serie && static_cast<std::size_t>(i) < s.valeurs.size())
            return s.valeurs[static_cast<std::size_t>(i)];
    return std::nullopt;
}

inline double somme(const series::Donnees& d) {
    double total = 0;
    for (const series::Serie& s : d.barres)
        for (double v : s.valeurs) total += v;
    return total;
}

// The named series of the product, called as the resource screen calls it.
inline series::Donnees appeler(const char* nom, const series::Lignes& lignes, const series::Autres& autres = {},
                               bool tout = true, std::optional<QDate> aujourdhui = std::nullopt) {
    const series::FonctionSerie* f = series::serie_nommee(QString::fromLatin1(nom));
    if (!f) return {};
    return (*f)(lignes, autres, tout, aujourdhui).value_or(series::Donnees{});
}

}  // namespace essai_catalogue
