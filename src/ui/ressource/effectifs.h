// The head counts of pupils the lists show, counted by the workstation from its local copy: the
// pupils of a class or of a school in the school on the day, by the stay rule, so that a pupil
// deactivated or whose enrolment was cancelled leaves the count at once, before the server's row
// comes back, and a count read offline is the day's.
#pragma once

#include "socle/json.h"

#include <QDate>
#include <QString>

#include <vector>

namespace miroir {
class Miroir;
}

namespace effectifs {

// A list column that shows a head count of pupils: the resource and the key of its column.
struct Compte {
    const char* ressource;
    const char* colonne;
};
// Every list column that shows the day's head count of pupils (a stopped card's class size is a
// record, not one of them): `completer` fills each of them.
inline constexpr Compte COMPTES[] = {
    {"classes", "effectif"},  // each class's pupils
    {"ecoles", "nb_eleves"},  // each school's pupils, across its counted years
};

// The rows of `nom` with the column of its `COMPTES` entry counted from the mirror's pupils (the
// pupils of the class, or of the school, in the school on `jour`, or on their year's last day
// when that is earlier, as `presents::par_classe` reads them; a school of which the copy holds
// neither pupils nor enrolments keeps the server's count); `lignes` as given for any other
// resource.
std::vector<Json> completer(const QString& nom, std::vector<Json> lignes, miroir::Miroir& miroir, const QDate& jour);

}  // namespace effectifs
