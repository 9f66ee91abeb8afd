#pragma once
// The readers of the cells of an imported list, and the one entry that reads a cell by its
// column's nature.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>

#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_vocabulaire.h"
#include "socle/decimal.h"

namespace tableur {

// ---- Cell value readers ----
//
// Each takes a cell as the file reader gave it and returns what the import needs, or throws
// ValeurRefusee with one French sentence quoting the cell and saying what was expected.

// The day a serial number of a spreadsheet names (its fraction, the time, dropped): day 0 is
// 30 December 1899, or 1 January 1904 in that system.
QDate date_depuis_serie(double serie, bool systeme_1904 = false);
// A year of one or two digits in the century that is not in the future.
int _annee_sur_quatre(int annee, const QDate& aujourd_hui);
// A date of a column of nature "date": a date cell, a serial, or the ways schools write a day
// (12/03/2014, 2014-03-12, 12 mars 2014, 12032014); never the month first. Nothing for an empty
// cell. `aujourd_hui` (today when none) gives the century of a two-digit year.
std::optional<QDate> date_fr(const Valeur& valeur, std::optional<QDate> aujourd_hui = std::nullopt);
// A birth date: a date neither after `aujourd_hui` nor before 1900.
std::optional<QDate> date_naissance(const Valeur& valeur, std::optional<QDate> aujourd_hui = std::nullopt);
// The key of a school year: « 2022-2023 », « -2023 » for a lone year, else the text's key.
QString cle_d_annee(const Valeur& valeur);

// "M" or "F" ("" for an empty cell).
QString sexe(const Valeur& valeur);
// The first number of the cell, its digits only, "+" in front for an international prefix.
QString telephone(const Valeur& valeur);
// A number `telephone` read, in the form the rows of a school of `pays` keep: the library's
// international form (« +221 77 123 45 67 », `tableur_telephones.h`); a number the library finds
// valid neither in the school's country nor in the country of the code it begins with stays as
// read.
QString telephone_range(const QString& lu, const QString& pays = QStringLiteral("Mali"));
// The address in lower case without blanks.
QString courriel(const Valeur& valeur);
// An exact amount (currency marks, thousands separators and a decimal comma understood).
std::optional<Decimal> nombre(const Valeur& valeur);
// A whole number (a single group of three digits is a thousands separator here).
std::optional<long long> entier(const Valeur& valeur);
// A mark and its scale (« 12,5/20 »), each possibly missing.
using Note = std::pair<std::optional<Decimal>, std::optional<Decimal>>;
Note note(const Valeur& valeur);
// Yes or no (an empty cell is no).
bool oui_non(const Valeur& valeur);
// The words of a cell split at « , ; / + » and line feeds; never refuses.
QStringList liste(const Valeur& valeur);
// The code of the first option the cell names ("" for an empty cell); the refusal begins with
// `quoi` and lists every option's label.
QString choix(const Valeur& valeur, const QList<Option>& options, const QString& quoi);
// The keys a class typed by hand is found by: « 6ème A », « 6e a » and « 6EME-A » give 6ea; the
// loose key also joins « 6A » and « 6e A ».
QString cle_de_classe(const QString& nom);
QString cle_de_classe_lache(const QString& nom);
// The key of a university level: « Licence 1 » and « L1 » give l1, « Master 2 Finance » m2.
QString abreviation_niveau(const QString& nom);

// What `lire_valeur` gives, by the column's nature: a text (nom, sexe, telephone, email, choix,
// texte, classe and any other), a date (date, date_naissance), a whole number (entier), a mark,
// a yes or no, a list.
using ValeurLue = std::variant<QString, std::optional<QDate>, std::optional<long long>, Note, bool, QStringList>;
// One cell read by its column's reader, every refusal naming the column (« Salaire mensuel :
// « abc » n'est pas un nombre. »). `aujourd_hui` goes to the date readers only.
ValeurLue lire_valeur(const Colonne& colonne, const Valeur& valeur, std::optional<QDate> aujourd_hui = std::nullopt);

}  // namespace tableur
