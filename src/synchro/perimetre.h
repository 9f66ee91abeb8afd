// What a screen asks for, and whether it must load again. A screen keeps the request it last
// served and compares it with the one it is asked for: a different school, search, class or
// year makes it reload, the same request does nothing. Nobody announces a change of school or
// year: each screen finds it in its request at its next opening.
#pragma once

#include "socle/json.h"

#include <QString>

#include <functional>
#include <optional>

namespace api::client {
class ClientApi;
}

namespace perimetre {

// The shortest search term, in characters, sent to the server (the server's own threshold).
inline constexpr int MIN_RECHERCHE = 2;

// A request: four texts compared exactly (no trimming, no folding). A value: a screen holds its
// own copy, and a changed request is a new copy with fields replaced.
struct Demande {
    QString ecole{};      // school viewed; "" for the whole perimeter
    QString recherche{};  // the search term as typed (a screen's own selectors joined with "|")
    QString classe{};     // class the list is filtered on; "" for every class
    QString annee{};      // label of the viewed year; "" for none

    // Something beyond the perimeter: a class, or a trimmed term of MIN_RECHERCHE characters.
    bool filtree() const;
    // The query: `q` (the trimmed term, when long enough), then `classe`. Never the school (the
    // client adds it to every GET) nor the year (`annees::parametre` names it).
    Json params() const;

    bool operator==(const Demande&) const = default;
};

// The request of a screen from the client's viewed school and year, with the screen's own
// search and class filter.
Demande demande(const api::client::ClientApi& client, const QString& recherche = {}, const QString& classe = {});

// The reload decision of one screen: the request it served, and whether a load is running.
// Used on the window thread only.
class Rechargement {
public:
    enum class Issue {
        inchangee,  // the current request was served already: nothing done
        en_cours,   // a load of this screen is running (the wait turns the event loop): nothing done
        chargee,    // the data of the current request is shown; it is now the served request
    };

    // One request to load. `actuelle` builds the screen's current request (asked again after the
    // load); `remplir` fetches and shows the data for a request, and throws when it cannot. A
    // failure leaves the served request as it was and goes to the caller, so that the next
    // opening tries again. When the request changed during a successful load, `replanifier` is
    // called once, for the screen to load again at the next turn of the event loop.
    Issue demander(const std::function<Demande()>& actuelle, const std::function<void(const Demande&)>& remplir,
                   const std::function<void()>& replanifier = {});

    // After a write: the next opening reloads.
    void invalider() { servi_.reset(); }
    // Reloads now: invalidates, then loads.
    Issue recharger(const std::function<Demande()>& actuelle, const std::function<void(const Demande&)>& remplir,
                    const std::function<void()>& replanifier = {});

    const std::optional<Demande>& servi() const { return servi_; }
    bool en_cours() const { return en_cours_; }

private:
    std::optional<Demande> servi_;
    bool en_cours_ = false;
};

}  // namespace perimetre
