// The days a holiday closes, judged on the local mirror's rows: its holidays, levels and classes
// read once, then asked per class and day with `conges::fermeture`. Whatever the mirror cannot
// give (a closed or busy base, a class it does not hold) closes nothing more than it knows.
#pragma once

#include "socle/json.h"

#include <QDate>
#include <QString>

#include <map>
#include <optional>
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
    // does not hold is judged as one of `ecole` named by its identifier); none when open.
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
};

}  // namespace fermetures
