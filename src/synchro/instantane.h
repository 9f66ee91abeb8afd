// The first fill of the mirror in one download: the instance streams everything the account may
// see as JSON lines (GET /instantane/), and this module stores it as it arrives, one batch per
// transaction, each with its resume point, so that a cut stream resumes after its last stored
// batch. It stores rows and one server time-stamp per resource, exactly as a complete paged pull
// would; from then on the paged pull follows each resource by differences. A resource without a
// time-stamp is still to load: one the server failed to read, one not in the plan, one the
// stream did not reach are left to the paged pull.
//
// The server sends the resources from the smallest to the largest; once every resource of at most
// SEUIL_ESSENTIEL rows is in, `essentiel` is called once, so that the person can start working
// while the largest tables finish behind.
//
// Runs on the first-download or synchronisation thread, with that thread's client copy and mirror
// connection; every callback is called on that thread.
#pragma once

#include "api/client.h"
#include "socle/erreurs.h"
#include "stockage/miroir.h"
#include "synchro/synchro.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace instantane {

// The stream's path under the API root.
inline const QString CHEMIN = QStringLiteral("/instantane/");
// The function an instance lists in its capabilities when it serves the stream.
inline const QString FONCTION = QStringLiteral("instantane");
// A resource announced with at most this many rows is essential.
inline constexpr long long SEUIL_ESSENTIEL = 10000;

// A stream that cannot be read: a line that is not one JSON object, a message lacking a field its
// kind uses or holding a value of the wrong kind, or a message out of the stream's order (a batch
// or an end naming another resource than the one that started last). The caller pulls by pages.
class FluxIllisible : public Erreur {
public:
    using Erreur::Erreur;
};

// The names among `ressources`, in their order, that have no pull time-stamp yet, but those the
// server refused to this account under its present rights (`Miroir::refusees`).
QStringList a_charger(miroir::Miroir& miroir, const QStringList& ressources);

// Fills the mirror from the stream with the resources of `ressources` (the instance's order) that
// have no time-stamp yet, adding to `rapport` (`tirees`, `retirees`, `ressources`, `inacheves`).
// True when the stream reached its end, or when nothing was missing (then no request is made);
// false when `arret` stopped it (the resource being stored, or the first missing one, goes to
// `inacheves`). Throws HorsLigne when the network fell or the stream ended before its end message
// ("Le téléchargement s'est arrêté avant la fin."); lets ErreurApi (a refusal, a line over the
// cap) and FluxIllisible through. Whatever was stored stays stored, with its resume point.
// Protected rows (read anew at each batch and each end of resource) are neither overwritten nor
// removed.
bool charger(api::client::ClientApi& client, miroir::Miroir& miroir, const QStringList& ressources,
             synchro::Rapport& rapport, const synchro::Proteges& proteges = {},
             const synchro::Progression& progression = {}, const synchro::Arret& arret = {},
             std::function<void()> essentiel = {});

}  // namespace instantane
