// Who is in the school on a day, read from the workstation's local copy by the stay rule: an
// enrolment of the years viewed kept (not cancelled) that holds its pupil that day, his own row
// not gone (the pupil's row says a departure first: the server copies it onto his enrolments,
// which the copy holds only from the next synchronisation). A copy without enrolments (an account
// that reads none) counts the pupils' rows in the school that day. The « Classes » list's head
// counts and each school's ask it.
#pragma once

#include "socle/json.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <set>

namespace miroir {
class Miroir;
}

namespace presents {

// The pupils of `ecole` (every school when empty) in the school on `jour`, by the class each is
// in: his enrolment's, else his row's.
std::map<QString, std::set<QString>> par_classe(miroir::Miroir& miroir, const QString& ecole, const QStringList& annees,
                                                const QDate& jour);

// The pupils in the class `classe` on `jour`, by the same rule: each enrolment of the class's year
// the copy holds that holds its pupil in the school that day and in that class that day (moved
// to another class since or not); a teacher's copy holds those of his classes, kept with their
// stays. None when the copy holds no enrolment of that year: the caller reads the pupils' rows.
std::optional<std::set<QString>> de_la_classe(miroir::Miroir& miroir, const QString& classe, const QDate& jour);

// The pupils of `ecole` (every school when empty) in the school over the years `annees` (when
// empty, each school's counted years, as `annee_comptee` chooses them), each year read on `jour` or on its last day
// when that is earlier, each pupil once.
std::set<QString> de_l_ecole(miroir::Miroir& miroir, const QString& ecole, const QStringList& annees,
                             const QDate& jour);

}  // namespace presents
