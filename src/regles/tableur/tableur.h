#pragma once
// The cell values every spreadsheet reader and writer shares: the value of a cell and its clean
// text, the bounds of a list, the rows a workbook reader gives, and how a reading tells of its
// progress and is stopped.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <variant>

#include "socle/decimal.h"
#include "socle/erreurs.h"
#include "socle/json.h"

namespace tableur {

// The shortest text that reads back as `x`, with ".0" on a whole value (12 -> "12.0").
QString texte_du_reel(double x);

// A list or a map that a JSON or YAML list holds inside one of its rows, handed on unchanged; its
// text is its compact JSON form.
struct Imbrique {
    Json valeur;
    bool operator==(const Imbrique& autre) const { return valeur == autre.valeur; }
};
// The compact JSON text of a nested value.
QString texte_imbrique(const Imbrique& imbrique);

// A cell value: nothing, a text, a boolean, an integer, a floating value, an exact decimal, a date,
// a date-time, or (from JSON and YAML lists only) a nested list or map.
using Valeur = std::variant<std::monostate, QString, bool, long long, double, Decimal, QDate, QDateTime, Imbrique>;

inline constexpr int LIGNES_MAX = 20000;
inline constexpr int COLONNES_MAX = 80;

// The longest text a cell of a workbook holds, in UTF-16 code units (xlsx, xls and ods alike).
inline constexpr int TEXTE_MAX = 32767;
// `texte` cut to TEXTE_MAX, never between the two halves of a character outside the basic plane.
QString coupe_au_maximum(const QString& texte);
// The value is a text that a workbook cell cannot hold whole.
bool trop_long(const Valeur& valeur);

// The characters a cell's text loses: zero-width space, non-joiner and joiner, the byte order mark
// and the soft hyphen.
constexpr bool est_invisible(char16_t u) {
    return u == 0x200B || u == 0x200C || u == 0x200D || u == 0xFEFF || u == 0x00AD;
}
// White space as the server reads it (Unicode white space, the information separators U+001C to
// U+001F included), and the no-break, narrow, figure and thin spaces.
bool est_blanc(char32_t u);
// The shortest decimal text that reads back as `x`, laid out as the server writes a floating number:
// a point even when whole (« 12.0 »), an exponent below 0.0001 and from 10^16 up in absolute value
// (« 1e-05 », « 1e+16 »), « inf », « -inf », « nan ».
QString _repr(double x);

// The clean text of a cell value (never fails): nothing gives "", a boolean « oui » or « non », a
// floating number its integer digits when whole (70000000.0 gives « 70000000 ») and its shortest
// round-trip form otherwise (12.5, 1e-05), not-a-number "", a date or date-time its day
// « 12/03/2014 »; a text loses the five invisibles, each run of blanks (the white space of every
// script, no-break spaces, line ends) becomes one blank, and the ends are trimmed.
QString texte(const Valeur& valeur);

// The plain text of a number, or no value when `valeur` is not a number.
std::optional<QString> nombre_ecrit(const Valeur& valeur);
// A date-time as day/month/year and its time, to the minute, or to the second when it has some.
QString date_et_heure(const QDateTime& dt);
// A floating value that no cell can hold as a number.
bool non_fini(const Valeur& valeur);
// The text of a value in a text cell: a date-time keeps its time, a value that is not finite
// gives nothing, a text longer than a cell holds is cut.
QString texte_brut(const Valeur& valeur);

using Rangee = QList<Valeur>;

// ---- Workbook readers ----
//
// The rows of one sheet of a workbook brought from outside, and that sheet's name. The xlsx and
// ods readers read their XML parts as streams, a row released once its values are taken; every
// count a file declares (rows, repeats, shared strings) is capped before anything is expanded.

// The rows of a sheet (each the cell values from column A) and the sheet's name.
using FeuilleLue = std::pair<QList<QList<Valeur>>, QString>;

// The keys of the names of help sheets, passed over when a workbook has a data sheet.
const QSet<QString>& _FEUILLES_D_AIDE();
bool _feuille_d_aide(const QString& nom);

// « Le classeur dépasse 20 000 lignes : découpez-le en plusieurs fichiers. »
QString phrase_trop_de_lignes();

// ---- The progress of a reading ----

// What a reading tells of its progress and how it learns that it is to stop, for the readings of
// one thread (`SuiviDeLecture`); either may be empty.
struct Suivi {
    std::function<void(qint64 fait, qint64 total)> avancer;
    std::function<bool()> arreter;
};
// A reading stopped at the person's request.
class LectureAnnulee : public Erreur {
public:
    LectureAnnulee();
};
// Puts `suivi` on the readings of the calling thread for this object's life (the one before is
// put back after).
class SuiviDeLecture {
public:
    explicit SuiviDeLecture(const Suivi& suivi);
    ~SuiviDeLecture();
    SuiviDeLecture(const SuiviDeLecture&) = delete;
    SuiviDeLecture& operator=(const SuiviDeLecture&) = delete;

private:
    const Suivi* avant_;
};
// Called by the readers between rows: tells the thread's follower `fait` of `total` (units of the
// reader's own) and throws LectureAnnulee when it asks to stop; nothing without a follower.
void _pas(qint64 fait, qint64 total);

}  // namespace tableur
