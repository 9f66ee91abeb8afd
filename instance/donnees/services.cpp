/*
 * Finds rows by resource, key and value, reading the base once for each combination.
 */
#include "donnees/services.h"

namespace instance {

Resolveur Services::resolveur() {
    auto memoire = std::make_shared<std::map<std::string, std::optional<Json>>>();
    Lignes* lignes_ = &lignes;
    return [memoire, lignes_](const std::string& ressource, const std::string& cle,
                              const std::string& valeur) -> const Json* {
        // The separator keeps ("ab", "c") and ("a", "bc") apart.
        std::string k = ressource;
        k.push_back('\x1f');
        k += cle;
        k.push_back('\x1f');
        k += valeur;
        auto it = memoire->find(k);
        // A row not found is remembered too; map nodes never move, so returned pointers last while
        // a copy of the finder lives.
        if (it == memoire->end()) it = memoire->emplace(k, lignes_->chercher(ressource, cle, valeur)).first;
        return it->second ? &*it->second : nullptr;
    };
}

}  // namespace instance
