// The head count of each class as the workstation shows it from its local copy: the pupils of
// the class in the school on the day, by the stay rule, so that a pupil deactivated or whose
// enrolment was cancelled leaves the count at once, before the server's row comes back.
#pragma once

#include "socle/json.h"

#include <QDate>
#include <QString>

#include <vector>

namespace miroir {
class Miroir;
}

namespace effectifs {

// The rows of `nom` with `effectif` counted from the mirror's pupils when `nom` is « classes »
// (each class's pupils in the school on `jour`, or on its year's last day when that is earlier,
// as `presents::par_classe` reads them; a school of which the copy holds neither pupils nor
// enrolments keeps the server's count); `lignes` as given for any other resource.
std::vector<Json> completer(const QString& nom, std::vector<Json> lignes, miroir::Miroir& miroir, const QDate& jour);

}  // namespace effectifs
