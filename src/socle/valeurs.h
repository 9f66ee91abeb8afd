// Small readers of the values the server sends, shared by every record's `depuis`.
// None of them throws on a missing or ill-typed value.
#pragma once

#include "socle/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace valeurs {

// Emptiness as the server's data means it: null, false, 0, 0.0, "", [], {}.
bool vide(const Json& valeur);

// The text form of a value: a string as it is, 12 -> "12", 12.0 -> "12.0", true -> "True",
// false -> "False", null -> "None"; arrays and objects in one line with ", " and ": ".
QString texte(const Json& valeur);

// The value of `cle` in an object (null when absent or when `objet` is not an object).
const Json& champ(const Json& objet, std::string_view cle);
// The value itself when it is an object, else an empty object: an empty answer (204, no body,
// null) or any answer whose keys cannot be read.
const Json& objet_ou_vide(const Json& valeur);

// Text of a key: a string as it is, a number or boolean in its text form, "" when missing/null.
QString texte_de(const Json& objet, std::string_view cle);
// The text form of a value, "" for any empty value (null, false, 0, "", [], {}): how rules read
// identifiers and names, so that the number 12 equals the text "12".
QString texte_ou_vide(const Json& valeur);
QString texte_ou_vide(const Json& objet, std::string_view cle);

// Whole number: integers as they are, reals truncated towards zero, booleans 0/1,
// texts holding a whole number (white space around allowed). nullopt otherwise.
std::optional<long long> entier(const Json& valeur);
long long entier_ou(const Json& valeur, long long defaut);

// Real number: any number, booleans 0/1, texts holding a number. nullopt otherwise.
std::optional<double> reel(const Json& valeur);
double reel_ou(const Json& valeur, double defaut);

// Rounding to the nearest whole number, an exact half to the even one (0.5 -> 0, 1.5 -> 2).
double arrondi_pair(double x);
long long arrondi_entier(double x);
// The same at `decimales` places of the exact binary value.
double arrondi_pair(double x, int decimales);

// Code points, not UTF-16 units.
qsizetype longueur(const QString& texte);
// Order of code points (UTF-16 order differs above U+FFFF).
int comparer(const QString& a, const QString& b);
// The first `n` code points.
QString debut(const QString& texte, qsizetype n);

// The white-space set of the platform's server (Unicode white space, as str.isspace).
bool blanc(char32_t c);
// Without white space at either end.
QString sans_blancs(const QString& texte);
// The words between runs of white space.
QStringList mots(const QString& texte);

// An ISO time-stamp as the server writes it: "YYYY-MM-DD", "T" or a space, "HH:MM[:SS[.ffffff]]",
// then nothing, "Z" or "+HH:MM" / "-HH:MM". Read by hand: a chart reads a hundred thousand.
struct Horodatage {
    QDate date;
    int heure = 0, minute = 0, seconde = 0, microseconde = 0;
    std::optional<int> decalage;  // seconds ahead of UTC; none for a wall-clock time
    // Seconds since 1970 of an instant with an offset.
    qint64 secondes_unix() const;
    // The local date and time of this computer (an instant with an offset converted, a
    // wall-clock time as written), without zone.
    QDateTime local() const;
};
std::optional<Horodatage> horodatage(std::string_view texte);
// "YYYY-MM-DD" exactly.
std::optional<QDate> date_iso(std::string_view texte);
// The ISO date in the first ten characters of a value's text (a time-stamp gives its day as
// written); none for an empty value or another form.
std::optional<QDate> date_en_tete(const Json& valeur);

}  // namespace valeurs
