// Who hears whether a client's requests reach the instance. Every request of the request road
// (`ClientApi::appel`) that got an answer, whatever its status, or no answer at all, is told to
// the observers with the client that made it; a client's copies are other clients, so an
// observer that follows one client hears neither the background copies nor other instances.
// Observers are called on the thread of the request, after it, outside any lock of the client.
#pragma once

#include <functional>

namespace api::client {

class ClientApi;

using ObservateurDeLiaison = std::function<void(const ClientApi* client, bool repondu)>;

// Adds an observer; returns its number (never 0), for `ne_plus_observer`.
int observer_la_liaison(ObservateurDeLiaison observateur);
// Removes an observer; a call that is already running goes to its end.
void ne_plus_observer(int numero);
// Tells every observer (the request road calls it; tests may too).
void dire_la_liaison(const ClientApi* client, bool repondu);

}  // namespace api::client
