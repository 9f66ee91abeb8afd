// Whole numbers written for a French reader: the digits grouped by three from the right, the
// groups separated by a narrow no-break space (U+202F), whatever the system's locale says.
#pragma once

#include <QString>

namespace compte_fr {

inline constexpr char16_t SEPARATEUR = u'\u202F';

// "3 221", "285 940", "-1 000", "0".
QString entier(qint64 n);

}  // namespace compte_fr
