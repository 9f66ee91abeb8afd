// The days a school year holds its lessons: from its first to its last day and, when it has
// periods, within one of them; a holiday's days are the holidays' rule (`conges::fermeture`).
// The feed, the week, the home's lessons of the day and their count ask it alike, so that no
// screen shows a lesson the year does not hold (a Monday after the last day of the year).
#pragma once

#include "socle/json.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <utility>
#include <vector>

namespace jours_de_cours {

class Calendrier {
public:
    Calendrier() = default;
    // The years (`annees-scolaires` rows: `id`, `date_debut`, `date_fin`) and their periods
    // (`periodes` rows: `annee_scolaire`, `date_debut`, `date_fin`); rows whose days do not read
    // are passed over.
    Calendrier(const std::vector<Json>& annees, const std::vector<Json>& periodes);

    // Whether a lesson of the year `annee` is held on `jour` by its year's days: within the
    // year, and within one of its periods when it has some. A year not known holds every day.
    bool tient(const QString& annee, const QDate& jour) const;
    // The same for a dated lesson (an occurrence, with `annee_scolaire` and `date`): a lesson
    // added on one day (`statut` « ajoute ») is held on its own day.
    bool tient_la_lecon(const Json& lecon) const;

private:
    struct Annee {
        QDate debut, fin;
        std::vector<std::pair<QDate, QDate>> periodes;
    };
    QHash<QString, Annee> annees_;
};

}  // namespace jours_de_cours
