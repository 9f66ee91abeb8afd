// What a screen asks for, and whether it must load again. A screen keeps the request it last
// served and compares it with the one it is asked for: a different school, search, class or
// year makes it reload, the same request does nothing.
#pragma once

#include <QString>

namespace api::client {
class ClientApi;
}

namespace perimetre {

// The shortest search term, in characters, sent to the server (the server's own threshold).
inline constexpr int MIN_RECHERCHE = 2;

// A request: four texts compared exactly (no trimming, no folding).
struct Demande {
    QString ecole;     // school viewed; "" for the whole perimeter
    QString recherche; // the search term as typed
    QString classe;    // class the list is filtered on; "" for every class
    QString annee;     // label of the viewed year; "" for none

    // Something beyond the perimeter: a class, or a trimmed term of MIN_RECHERCHE characters.
    bool filtree() const;

    bool operator==(const Demande&) const = default;
};

// The request of a screen from the client's viewed school and year, with the screen's own
// search and class filter.
Demande demande(const api::client::ClientApi& client, const QString& recherche = {}, const QString& classe = {});

}  // namespace perimetre
