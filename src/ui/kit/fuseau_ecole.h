// The zone of a school as this workstation knows it, for the reader of the school's day
// (`jour_de_l_ecole`): the place of the school's row in the copy (the zone it names, its town,
// its country), by the one rule of the zones (`tableur::fuseau_de_l_ecole`). The workspace puts the zone of the school
// it shows; a screen that shows a row of another school (a pupil's, a class's) asks that school's.
#pragma once

#include "socle/jour_de_l_ecole.h"

#include <QDate>
#include <QString>

namespace api::client {
class ClientApi;
}
namespace capacites {
struct Capacites;
}
namespace cache {
class Cache;
}
namespace miroir {
class Miroir;
}

namespace fuseau_ecole {

// Whether a zone name read from outside (an answer kept in the read cache) may go into a file:
// letters, digits, "_", "+", "-" and "/" only, not empty.
bool nom_sur(const QString& fuseau);

// The zone of the school `ecole`: its row's country in the copy; the zone of the school the
// workstation shows when the copy holds no such row (or `ecole` is empty).
QString de_l_ecole(miroir::Miroir* miroir, const QString& ecole);

// The school the workstation shows: the chosen one; for the whole perimeter, that of the
// account's first assignment in its copy (a teacher's), else the copy's first school; "" when
// the copy knows none.
QString ecole_montree(miroir::Miroir* miroir, const QString& choisie);

// The zone of the school shown: its row's country; without that row (a copy without the
// schools), the zone the server named in the account's agenda answer kept in the read cache;
// the default zone else.
QString du_poste(miroir::Miroir* miroir, const cache::Cache* cache, const api::client::ClientApi* client);

// Puts it as the workstation's (`jour_de_l_ecole::poser_le_fuseau`) and returns it. Called on
// the window thread (each screen's load). A copy without the school's row (a teacher's: the
// schools are not his to read) has the zone from the server's agenda answer, asked once at the
// opening and kept in the read cache when it holds none yet, so that the school's day and the
// timetable's export know it before any screen that shows that answer was opened; asked only of
// a server whose revision serves it (`capacites::REVISION_AGENDA`). A zone found is kept for that
// copy and school until `oublier` (a synchronisation that changed the copy). Until it is found
// (an answer lost on a line that drops them), the best zone known stands in for it: the one the
// server named in an answer of an earlier run kept in the read cache, else the default zone; it
// is not kept, and `redemander` asks again.
QString poser(miroir::Miroir* miroir, cache::Cache* cache, api::client::ClientApi* client,
              const capacites::Capacites* capacites);
// Whether the zone of the school shown is known for that copy and school (not a zone standing in).
bool connu(miroir::Miroir* miroir, const api::client::ClientApi* client);
// Asks the server the zone again while it is not known; the workspace calls it after each
// synchronisation or probe that reached the server, so that it is asked at the pace of the
// synchronisation's clock and never in a loop. Puts it and returns true when the zone learned
// differs from the one shown until then (the screens then read their day again).
bool redemander(miroir::Miroir* miroir, cache::Cache* cache, api::client::ClientApi* client,
                const capacites::Capacites* capacites);
void oublier();

// The day now at the school `ecole` (at the school shown when the copy does not know it).
inline QDate aujourdhui(miroir::Miroir* miroir, const QString& ecole) {
    return jour_de_l_ecole::aujourdhui(de_l_ecole(miroir, ecole));
}

}  // namespace fuseau_ecole
