// The days a holiday closes, judged on the local mirror's rows: its holidays, levels and classes
// read once, then asked per class and day with `conges::fermeture`. Whatever the mirror cannot
// give (a closed or busy base, a class it does not hold) closes nothing more than it knows.
#pragma once

#include "socle/json.h"

#include <QDate>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace miroir {
class Miroir;
}

namespace fermetures {

class Fermetures {
public:
    // `ecole`: the school viewed (empty: every school of the mirror).
    Fermetures(miroir::Miroir* miroir, const QString& ecole);

    // The holiday that closes `jour` for the class (its row from the mirror; a class the mirror
    // does not hold is judged as one of `ecole` named by its identifier); none when open. Each
    // class and day is judged once, and the class's row is read only when a holiday over the day
    // names a school, a cycle or classes: with none over the day, or only whole-school holidays
    // of every school, the row would change nothing.
    std::optional<Json> pour_la_classe(const QString& classe, const QDate& jour);
    // The whole-school holiday of `ecole` over the day; none when the school is open (or when no
    // school is viewed).
    std::optional<Json> pour_l_ecole(const QDate& jour) const;
    bool vide() const { return conges_.empty(); }

private:
    miroir::Miroir* miroir_;
    QString ecole_;
    std::vector<Json> conges_;
    std::vector<Json> niveaux_;
    std::map<QString, Json> classes_;
    std::map<QDate, std::vector<Json>> du_jour_;                          // the holidays over each day
    std::map<std::pair<QString, QDate>, std::optional<Json>> resultats_;  // each class and day judged
    const std::vector<Json>& _du_jour(const QDate& jour);
};

}  // namespace fermetures
