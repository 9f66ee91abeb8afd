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

// The clean text of a cell value (never fails): nothing gives "", a boolean « oui » or « non », a
// floating number its integer digits when whole (70000000.0 gives « 70000000 ») and its shortest
// round-trip form otherwise (12.5, 1e-05), not-a-number "", a date or date-time its day
// « 12/03/2014 »; a text loses the five invisibles, each run of blanks (the white space of every
// script, no-break spaces, line ends) becomes one blank, and the ends are trimmed.
QString texte(const Valeur& valeur);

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
