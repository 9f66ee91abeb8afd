// A term's averages, one computation for every place that shows them: the grades screen's subject
// averages, the pupil record's average and rank, its chart period after period, the report
// cards the council reads and the printed report card.
//
// A subject's average follows the class's formula: the plain mean of every mark, or two parts
// (continuous assessment, exams) each the mean of its marks and weighted by the formula, a part
// without marks leaving the whole weight to the other. Each mark is brought to the scale and
// weighted by its evaluation's coefficient (missing or zero: 1); an evaluation without a scale
// counts no mark; an absent pupil has no mark. A subject's average is
// rounded to two decimals, and the general average is the mean of the pupil's subject averages
// weighted by each subject's coefficient, rounded to two decimals. The rank is one more than the
// number of pupils whose general average is greater: equal averages share their rank. A year's
// average is the mean of the pupil's term averages, rounded to two decimals, ranked the same way.
// Every figure is judged on the class's own scale and written with two decimals after a comma.
#pragma once

#include "socle/json.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace moyenne_generale {

struct Formule {
    QString nom = QStringLiteral("Moyenne simple");
    bool blocs = false;
    long long poids_cc = 0, poids_epreuve = 0;
};

// A row of "formules-moyenne" read as a formula; null or unreadable gives the plain mean.
Formule formule(const Json& ligne);

// Reads a row by its resource and identifier (the mirror's or the server's base).
using Lecteur = std::function<std::optional<Json>(const QString& ressource, const QString& id)>;

// The formula of a class: its own, else its level's cycle's default.
Formule formule_de_la_classe(const Json& classe, const Lecteur& lire);

// The scale of a class's marks (20 when it has none).
double bareme_de_la_classe(const Json& classe);

// Whether an evaluation of that type is an exam (the second part of a two-part formula).
bool est_epreuve(const QString& type_eval);

// The value of a mark, none when the pupil was absent or has no mark.
std::optional<double> valeur(const Json& note);

struct Matiere {
    std::optional<double> controle_continu, epreuve, moyenne;  // on the scale, rounded
};

struct Eleve {
    std::map<QString, Matiere> matieres;  // subject -> its averages (only subjects with a mark)
    std::optional<double> moyenne;        // general average on the scale, rounded
    long long rang = 0;                   // 0 without an average
};

struct Classement {
    std::map<QString, Eleve> eleves;  // pupil -> averages
    long long classes = 0;            // pupils ranked
};

// The coefficient of a subject (1 when it has none).
using Coefficient = std::function<double(const QString& matiere)>;

// The averages of a class over one term: `evaluations` the class's evaluations of that term (any
// other row is ignored only by the caller), `notes` the marks of those evaluations.
Classement classer(const std::vector<Json>& evaluations, const std::vector<Json>& notes, const Formule& formule,
                   const Coefficient& coefficient, double bareme);

// The same rule through the rows: the class's formula, scale and subjects' coefficients read
// with `lire`.
Classement classer(const Json& classe, const std::vector<Json>& evaluations, const std::vector<Json>& notes,
                   const Lecteur& lire);

// The year of a class from its terms' rankings: each pupil's average is the mean of the general
// averages he has, rounded to two decimals; subjects are not kept; ranks as in a term.
Classement annee(const std::vector<Classement>& periodes);

// The appreciation of an average on a scale of `bareme`: « Très bien » from four fifths of the
// scale, « Bien » from 70 %, « Assez bien » from 60 %, « Passable » from half, else « Insuffisant »
// (on 20: 16, 14, 12, 10; on 10: 8, 7, 6, 5).
QString appreciation(double moyenne, double bareme);

// Whether an average passes on a scale of `bareme`: at least half the scale.
bool admis(double moyenne, double bareme);

// A rank as a report card writes it: « 1er », « 2e »…
QString rang_ecrit(long long rang);

// A mark or an average as every screen and document writes it: two decimals after a comma
// (« 12,50 », « 8,00 », « 7,17 »).
QString ecrite(double valeur);

}  // namespace moyenne_generale
