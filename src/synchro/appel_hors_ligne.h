// The roll call kept offline: the pupils of a teacher's classes, as his reads gave them, kept in
// the mirror's pupils so that a roll call can be taken without network. Touches no widget: the
// download's thread and the teacher's screens call it alike.
#pragma once

#include "api/enseignant.h"
#include "socle/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace api::client {
class ClientApi;
}
namespace cache {
class Cache;
}
namespace miroir {
class Miroir;
}

namespace synchro {

// The pupils of a class as a teacher's read gave them, kept in the mirror's pupils so that the roll
// call of that class can be taken offline; a mirror that holds the school's pupil list keeps its
// own rows. `jour` (yyyy-MM-dd) dates the keeping. Never throws.
void garder_les_eleves(miroir::Miroir* miroir, const QString& classe, const QList<api::enseignant::Eleve>& eleves,
                       const QString& jour);
// Whether the pupils of that class were kept that day.
bool eleves_gardes(miroir::Miroir* miroir, const QString& classe, const QString& jour);
// The stays of the pupils the class held over its year (`api::enseignant::sejours_de`), kept in the
// mirror's enrolments and their pupils' rows, so that the copy tells who was in the class on a day
// gone by as the server does; those kept for the class and no longer sent go. A mirror that holds
// the school's enrolments keeps its own rows. `jour` dates the keeping. Never throws.
void garder_les_sejours(miroir::Miroir* miroir, const QString& classe, const std::vector<Json>& sejours,
                        const QString& jour);
// Reads and keeps the pupils of each class not kept on `jour`, and their stays over the class's
// year; false when the network went.
bool garder_ces_classes(api::client::ClientApi& client, miroir::Miroir* miroir, cache::Cache* cache,
                        const QStringList& classes, const QString& jour);
// Online, the pupils of each of the teacher's classes not kept on `jour`, read and kept, so that
// a roll call can be taken offline for any of his classes after a sign-in where it was never
// opened. Stops at the network's loss; an account that is no teacher, or a mirror that holds the
// school's pupil list, keeps nothing. Touches no widget: the synchronisation's threads call it.
void garder_les_classes_de_l_enseignant(api::client::ClientApi& client, miroir::Miroir* miroir, const QString& jour);

}  // namespace synchro
