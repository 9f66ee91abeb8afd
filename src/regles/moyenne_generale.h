// A term's averages, one computation for every place that shows them: the grades screen's subject
// averages, the pupil record's average and rank, its chart period after period, the report
// cards the council reads, the printed report card and the year transition.
//
// A subject's average follows the class's formula: the plain mean of every mark, or two parts
// (continuous assessment, exams) each the mean of its marks and weighted by the formula, a part
// without marks leaving the whole weight to the other. Each mark is brought to the scale and
// weighted by its evaluation's coefficient (missing or zero: 1); an evaluation without a scale
// counts no mark; an absent pupil has no mark. A subject's weight in the general average is its
// coefficient on the class's level (`matieres-niveau`: the row of the class's stream, else the
// row without stream; no row or an empty coefficient weighs 1, a coefficient of 0 leaves the
// subject's line on the card and out of the general average). Every figure is computed in exact
// decimals and rounded half to even once, at two places: a subject's average from the marks, the
// general average from the subject averages as the card shows them, so that the card's general
// average is exactly the mean of its own lines. The rank is one more than the number of pupils
// whose general average is greater: equal averages share their rank. A year's average is the mean
// of the pupil's term averages, rounded the same way, ranked the same way. Every figure is judged
// on the class's own scale and written with two decimals after a comma.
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
    double coefficient = 1;                                    // its weight in the general average (0: out of it)
    double points = 0;  // moyenne x coefficient, exact (two places at most x the coefficient's)
};

struct Eleve {
    std::map<QString, Matiere> matieres;  // subject -> its averages (only subjects with a mark)
    std::optional<double> moyenne;        // general average on the scale, rounded
    long long rang = 0;                   // 0 without an average
    double points = 0, coefficients = 0;  // the sums of the lines that weigh
};

struct Classement {
    std::map<QString, Eleve> eleves;  // pupil -> averages
    long long classes = 0;            // pupils ranked
};

// The weight of a subject in the general average (0: out of it; negative or not a number: 1).
using Coefficient = std::function<double(const QString& matiere)>;

// The weights of a class's subjects from the rows of `matieres-niveau` (any rows; those of the
// class's level are used): the row of the class's stream, else the level's row without stream;
// no row, or an empty coefficient, weighs 1; 0 leaves the subject out of the general average.
Coefficient coefficients_de_la_classe(const Json& classe, const std::vector<Json>& matieres_niveau);

// The averages of a class over one term: `evaluations` the class's evaluations of that term (any
// other row is ignored only by the caller), `notes` the marks of those evaluations.
Classement classer(const std::vector<Json>& evaluations, const std::vector<Json>& notes, const Formule& formule,
                   const Coefficient& coefficient, double bareme);

// The same rule through the rows: the class's formula read with `lire`, its scale, and its
// subjects' weights from the rows of `matieres-niveau`.
Classement classer(const Json& classe, const std::vector<Json>& evaluations, const std::vector<Json>& notes,
                   const Lecteur& lire, const std::vector<Json>& matieres_niveau);

// The year of a class from its terms' rankings: each pupil's average is the mean of the general
// averages he has, rounded to two decimals; subjects are not kept; ranks as in a term.
Classement annee(const std::vector<Classement>& periodes);

// The appreciation of an average on a scale of `bareme`: « Très bien » from four fifths of the
// scale, « Bien » from 70 %, « Assez bien » from 60 %, « Passable » from half, else « Insuffisant »
// (on 20: 16, 14, 12, 10; on 10: 8, 7, 6, 5).
QString appreciation(double moyenne, double bareme);

// An average of a scale of `bareme` brought to 20, exactly, rounded half to even at two places
// (14,00 / 20 and 7,00 / 10 read the same).
double sur_20(double moyenne, double bareme);

// Whether an average passes on a scale of `bareme`: at least half the scale.
bool admis(double moyenne, double bareme);

// A rank as a report card writes it: « 1er », « 2e »…
QString rang_ecrit(long long rang);

// A mark or an average as every screen and document writes it: two decimals after a comma
// (« 12,50 », « 8,00 », « 7,17 »), the decimal the value reads as (its shortest writing)
// rounded half to even.
QString ecrite(double valeur);

// The exact mean of `valeurs` weighted by `poids` (same length, weights > 0), rounded half to
// even at two places; none when no weight.
std::optional<double> moyenne_ponderee(const std::vector<double>& valeurs, const std::vector<double>& poids);

}  // namespace moyenne_generale
