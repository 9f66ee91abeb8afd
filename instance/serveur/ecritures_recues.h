// The writes the instance applied, by the identifier the workstation gives each of them
// (`X-Ecriture`): a write sent again after a cut, a kill of the workstation or an answer lost
// on the way is answered as it was the first time, and applied once.
#pragma once

#include "serveur/base_sqlite.h"
#include "serveur/routeur.h"

#include <functional>

namespace instance::ecritures_recues {

// The request's header that names the write.
inline constexpr const char* ENTETE = "x-ecriture";

// Runs `faire` for a write of `compte` named by the request's header, unless that write was
// applied already: then its first answer, without running it. An accepted answer (2xx) is kept
// under the name in the very transaction the write is applied in, so that a stop of the instance
// anywhere leaves both or neither; a refusal is not kept (nothing was applied, and a later
// sending is judged anew). `applique`, when given, is called once a named write was applied,
// before its name is kept and anything is committed (the tests end the instance there). Under
// the instance's lock, as the handlers are.
Reponse une_fois(Base& base, const Requete& requete, const std::function<Reponse()>& faire,
                 const std::function<void()>& applique = {});

}  // namespace instance::ecritures_recues
