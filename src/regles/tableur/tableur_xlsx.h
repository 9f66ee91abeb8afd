#pragma once
// Office Open XML workbooks read straight from their archive.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_archives.h"

namespace tableur {

// The most rows the sheet reader holds, empty ones included.
inline constexpr int LIGNES_XLSX_MAX = LIGNES_MAX + 50;
// Beyond either, the shared strings are refused as too heavy.
inline constexpr int CHAINES_PARTAGEES_MAX = 2000000;
inline constexpr qint64 CARACTERES_PARTAGES_MAX = 100000000;

// The 0-based column of a cell reference (A1 gives 0, CB1 79, XFD1 16383); the letters are the
// leading capitals; saturates far past any kept column.
int _colonne_de(QStringView reference);
// The shared strings of the workbook, empty without that part.
QStringList _chaines_partagees(const Archive& archive);

// What a number format makes of a cell's number: a number, a day, or a day and its time.
enum class FormatDeNombre : unsigned char { nombre, date, date_heure };
// Beyond this many cell formats (or custom number formats), the styles part is refused as too heavy.
inline constexpr int FORMATS_DE_CELLULES_MAX = 65536;
// The nature of a number format code, from its first section: a day when it shows a day, a month
// or a year (d, m, y outside quoted text, escaped and bracketed characters, and the fill and
// spacing characters after * and _), a day and its time when it also shows hours, minutes or
// seconds; a time alone, an elapsed time ([h], [m], [s]) and every other code is a number. An m
// right after hours or right before seconds is minutes.
FormatDeNombre _nature_du_format(QStringView code);
// The nature of each cell format (each `xf` of `cellXfs`) of a styles part, by index: its number
// format's, custom (`numFmts`) or built-in (14 to 17 days, 22 a day and its time, the others,
// times 18 to 21 and 45 to 47 included, numbers). Trailing numbers are left out, so that a part
// without any date gives an empty list. FichierIllisible (too heavy) beyond
// FORMATS_DE_CELLULES_MAX cell or number formats; ArchiveEndommagee for malformed XML.
QList<FormatDeNombre> _formats_des_cellules(const QByteArray& xml, Sorte sorte = Sorte::classeur);
// The day (or the day and time, to the millisecond, in UTC) a serial number names under a date
// format: day 1 is 1 January 1900, the fictitious 29 February 1900 (serial 60) reads as the 28th,
// and from serial 61 on day 0 is 30 December 1899; day 0 is 1 January 1904 in that system. None
// for a serial below 1, not finite, or past 31 December 9999.
std::optional<Valeur> _date_du_format(double serie, FormatDeNombre format, bool systeme_1904);
// The rows of a sheet part: each row at the place its number gives, each cell at its column, no
// row past COLONNES_MAX values. A number whose cell format (its `s`, an index in `formats`) is a
// date becomes a QDate, or a QDateTime for a date and time, counted in the workbook's date system;
// every other number stays the number it is (a mark of 12.5 is 12.5 in either system). More than
// `lignes_max` rows, or a row numbered above it, is refused.
QList<QList<Valeur>> _cellules(const QByteArray& xml, const QStringList& partagees, bool systeme_1904,
                               qint64 lignes_max = LIGNES_XLSX_MAX, const QList<FormatDeNombre>& formats = {});
// The first shown data sheet of an Office Open XML workbook, its date cells as dates (the cell
// formats read from the styles part the relationships name, else from xl/styles.xml).
FeuilleLue _lire_xlsx(const QByteArray& octets);

}  // namespace tableur
