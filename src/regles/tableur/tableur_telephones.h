#pragma once
// Telephone numbers read, checked and written by Debian's libphonenumber, the school's country
// (its `pays`, as the school form names it) as the region of a number written without its
// country's code: the workstation's imports and forms and the demo instance read them alike. Two
// rules stand beside the library where its numbering data fall short of the countries the school
// form offers: Benin's ten digits (« 01 » and the eight former digits, since November 2024),
// which the library's data predate, and Côte d'Ivoire's ten digits (since January 2021: « 01 »,
// « 05 », « 07 » for mobiles, « 21 », « 25 », « 27 » for fixed lines), of which the library's
// data know some ranges only and group some by 2, 2, 2 and 4: they are written by pairs, as the
// country writes them. A number of either country in its former eight digits is judged by today's
// numbering: it is no number (with its code or without), and the sentence that refuses it says
// how the country writes its numbers now (for Benin, the very number: « 01 » and its eight digits).

#include <QString>
#include <QStringList>

namespace tableur {

// A number as the library reads it.
struct NumeroLu {
    bool valide = false;
    QString international;  // « +221 77 123 45 67 »; empty when not valid
    QString chiffres;       // its digits in international form, « 221771234567 »; empty when not valid
    QString region;         // the country of the number, « SN »; empty when not valid
};

// The region code of a country the school form offers (« Sénégal » gives « SN »); Mali's, the
// default country, for any other text.
QString region_du_pays(const QString& pays);
// The country's name as the school form writes it (« SN » gives « Sénégal »), or the region code.
QString nom_du_pays(const QString& region);

// `tape` read as a number of a school of `pays`: with « + » or « 00 », in the country its code
// names; else a number of the school's country, or (when it is none) of the country whose code it
// begins with, when it is valid there (« 223 76 40 12 18 » in a Senegal school is a Malian number).
NumeroLu lire_numero(const QString& tape, const QString& pays);

// The digits in international form of a number stored or typed, whatever its grouping (the former
// one, « +221 7 71 23 45 67 », included): the key on which families are joined. Empty for a
// number the library finds invalid, which joins nothing by itself.
QString cle_de_numero(const QString& numero, const QString& pays);

// The sentence said of a number that is not valid for a school of `pays` (`libelle` names its
// field), empty when it is valid or empty, or when the school's country is not known: « Téléphone du tuteur « 77 12 34
// » : ce n'est pas un numéro valable (Sénégal), ni celui d'un autre pays par son indicatif. »; a
// former number of a country whose numbering changed is told today's form after it (« Depuis
// novembre 2024, les numéros du Bénin ont dix chiffres : « 01 » devant les huit chiffres d'avant,
// ici « 01 97 12 34 99 ». »).
QString numero_non_valable(const QString& libelle, const QString& tape, const QString& pays);

// The field of a row of `ressource` whose number a family or a colleague is called at, and which
// is refused when it is not valid for the school's country (`numero_non_valable`): a parent's
// `telephone`, a pupil's `tuteur_telephone`, a teacher's or a staff member's `telephone`; empty
// for the other resources.
QString champ_du_telephone(const QString& ressource);

// The spellings a valid number has been stored under before the library wrote them: its country's
// code, then the national digits by pairs (a single digit first when their count is odd). Empty
// for a number that is not valid.
QStringList formes_anciennes(const QString& numero, const QString& pays);

}  // namespace tableur
