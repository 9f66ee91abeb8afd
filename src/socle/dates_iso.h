// An ISO 8601 date without time in any of its forms: extended (2026-12-31), basic (20261231)
// and week dates (2026-W53-4, 2026W534). Shared by the office's lists and the template values.
#pragma once

#include <QDate>
#include <QString>

namespace dates_iso {

// The date the whole text writes; an invalid date for any other text (an impossible day, a
// week 53 of a 52-week year, a time after the date, blanks).
QDate lire(const QString& texte);

}  // namespace dates_iso
