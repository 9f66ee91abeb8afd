// A date as a person types it in French: day, month and year in that order, separated by a
// slash, a dot, a dash or a blank (« 12/03/2016 », « 12/3/2016 », « 12.03.2016 », « 12-3-16 »),
// or the eight digits « 12032016 »; an ISO date (« 2016-03-12 ») reads as ISO.
#pragma once

#include <QDate>
#include <QString>

namespace dates_saisies {

// The date the whole text writes (blanks around it ignored); an invalid date for any other text
// (an impossible day, a partial date, letters). A two-digit year is of this century up to 69,
// of the last one from 70.
QDate lire(const QString& texte);

// Whether `c` may be part of a typed date: a digit or one of its separators.
bool caractere_de_date(QChar c);

}  // namespace dates_saisies
