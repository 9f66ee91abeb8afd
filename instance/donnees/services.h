// What the handlers of the instance share: settings, clock, base, resource table and stores.
// Every handler runs under the instance's lock unless its route says otherwise.
#pragma once

#include "donnees/affichage.h"
#include "donnees/lignes.h"
#include "donnees/schema.h"
#include "serveur/acces.h"
#include "serveur/base_sqlite.h"
#include "serveur/options.h"
#include "serveur/pannes.h"
#include "serveur/temps.h"
#include "serveur/tentatives.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace instance {

class Carnets;

struct Services {
    const Options& options;
    Temps& temps;
    Base& base;
    const Schema& schema;
    Lignes& lignes;
    Acces& acces;
    Carnets& carnets;
    // The instance's lock, for a streamed answer that reads the base step by step after its
    // handler has returned.
    std::mutex& verrou;
    // The fault switches (a stream reads its own cuts there).
    Perturbateur& perturbateur;
    // The brake on password guessing (its own lock).
    Tentatives& tentatives;

    // A finder of referenced rows backed by the base, which remembers what it read for the
    // time of one request.
    Resolveur resolveur();
};

}  // namespace instance
