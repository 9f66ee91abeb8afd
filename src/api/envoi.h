// The single road of every write the workstation may keep on disk: try the server now, and keep
// the write in the account's queue when no answer came at all, or when the answer only said that
// the sign-in is over (a 401 that outlived the refresh: the write was neither applied nor judged,
// and the sign-in screen that follows must not take it away). A refusal is not queued: the server
// answered, and the person who just typed must hear it at once.
//
// It is also the only place where a write is dated (`fait_le`) and given its school (`ecole`),
// and where an edit or a deletion of a record created here and never sent is folded into the
// waiting creation, since the server does not know that record yet.
//
// The road never reads or writes the mirror: the caller writes its row itself (the server's
// version when the write went, its own marked local when it was queued); the road carries the
// row's coordinates into the queued operation for the replay's repair after a refusal.
#pragma once

#include "socle/erreurs.h"
#include "socle/horloge.h"
#include "socle/json.h"
#include "stockage/attente.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace api::client {
class ClientApi;
}

namespace api::envoi {

// The body key of the moment of the gesture.
inline const QString CHAMP_GESTE = QStringLiteral("fait_le");
// Keys of an edit dropped when it is folded into a waiting creation (which has no server
// version to be compared against).
inline const QStringList HORS_FUSION = {QStringLiteral("si_inchange_depuis")};

// What happened to the gesture just made. Three shapes: sent (envoye, `charge` the server's
// object or array answer), queued (differe), removed before sending (envoye, no `charge`).
// A write the server took that was left in the queue for its caller to remove (`Geste::laisser`).
struct Retrait {
    QString place;          // its identifier in the queue
    long long version = 0;  // the version that went
    bool noter = false;     // an earlier version waited there: its row is noted to take back
};

struct Resultat {
    bool envoye = false;
    bool differe = false;
    std::optional<Json> charge;
    // Sent with `Geste::laisser`: what the caller removes once the row is in the mirror.
    std::optional<Retrait> retrait{};

    // "Enregistré.", or the sentence of a write kept for later.
    QString libelle() const;
};

// One write as a screen hands it to the road.
struct Geste {
    QString libelle{};            // as the queue and the refusals show it
    QString methode{};            // POST, PATCH, PUT, DELETE (any case; queued as given)
    QString url{};                // the path under the API root
    Json corps = Json::object();  // never changed by the road
    QString identifiant{};        // stable identifier ("modif:<id>"): a later gesture replaces the waiting one
    QString ressource{};          // the mirror row the write touches, for the replay's repair
    QString objet{};
    bool creation = false;  // the row was born here by this write
    bool essayer = true;    // false: queue without trying the network (a batch after its first cut)
    // Taken by the server, the write stays in the queue, marked as gone without an answer, until
    // the caller removes it (`retirer`) after writing its row: a cut between the two leaves it to
    // the replay, which the server answers as it did.
    bool laisser = false;
    // Dates the gesture (the real clock when none).
    const horloge::Horloge* horloge = nullptr;
};

// Whether a failure says the sign-in is over rather than anything of the write: a 401 that
// outlived the client's refresh. Every road that asks the server on a write's behalf keeps the
// write by this rule.
bool session_finie(const ErreurApi& erreur);

// Sends now, or queues when no answer came or the sign-in is over. Failures that reach the
// caller: every other ErreurApi (TropVolumineux and an unreadable answer included) and any
// failure of the local queue.
Resultat poser(client::ClientApi& client, attente::FileDattente& file, const Geste& geste);
// The same for a screen that may have no client at all (no session): the gesture takes the
// queue's road, folded and stamped as one that got no answer.
Resultat poser(client::ClientApi* client, attente::FileDattente& file, const Geste& geste);

// Removes from the queue the write the server took, as `poser` does without `Geste::laisser`
// (only the version that went; a newer gesture queued under its identifier stays).
void retirer(attente::FileDattente& file, const Retrait& retrait);

// The moment stamp: local date and time with its UTC offset, microseconds only when not zero
// ("2026-03-14T09:26:53.589000+01:00").
QString moment(const QDateTime& instant);

}  // namespace api::envoi
