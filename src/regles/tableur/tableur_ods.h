#pragma once
// OpenDocument spreadsheets read from their content.xml as a stream.

#include <QByteArray>

#include "regles/tableur/tableur.h"

namespace tableur {

inline constexpr int _COLONNES_REPETEES_MAX = COLONNES_MAX;
// The most rows the OpenDocument reader holds; a filled row beyond is refused.
inline constexpr int LIGNES_ODS_MAX = LIGNES_MAX + 20;
// The first shown data sheet of an OpenDocument spreadsheet (a sheet whose table style says
// `table:display="false"` is hidden; the first sheet when none is shown): dates as dates, numbers
// as the text they are stored as, everything else as the text of the cell's paragraphs.
FeuilleLue _lire_ods(const QByteArray& octets);

}  // namespace tableur
