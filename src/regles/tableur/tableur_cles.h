#pragma once
// The text primitives of the import: the layout of a floating number, the key every header,
// synonym and option is matched by, proper names re-cased and split, and the association of a
// file's headers with a kind's columns.

#include <QMap>
#include <QString>
#include <QStringList>

#include <utility>

#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_vocabulaire.h"

namespace tableur {

// ---- Text keys and proper names ----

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
// Compatibility decomposition, combining marks removed (« ﬁ » gives « fi », « ᵉ » « e »).
QString sans_accents(const QString& texte);
// The key by which headers, synonyms, options and words are matched: words of a to z and 0 to 9
// separated by one blank; "" for nothing, an empty text, false and zero. A floating number keys
// its shortest form with its point (12.0 gives « 12 0 »), true « true », a date its ISO day.
QString cle(const Valeur& valeur);
// The first character upper-cased, the rest as typed.
QString _majuscule_initiale(const QString& mot);
// A name typed all in capitals or all in small letters, re-cased word by word (« N'DALOMÉ » gives
// « N'Dalomé », « DE LA DALOMÉ » « De la Dalomé »); a word typed with care is kept as typed.
QString nom_propre(const Valeur& valeur);
// One cell holding given names and surname, split into (given names, surname): the civil titles
// and honorifics before it taken off (« Mme Veuve », « El Hadj », « Dr »…), the words in capitals
// are the surname; without capitals to decide, the header's order does.
std::pair<QString, QString> separer_nom_complet(const Valeur& valeur, bool prenom_d_abord = false);
// Whether the header puts the given names first (its key begins with « prenom » or « first »).
bool prenom_d_abord(const QString& entete);

// ---- Header association ----

// The key of a header cell: its clean text without its parenthesised and bracketed remarks and its
// asterisks, keyed.
QString _cle_entete(const Valeur& entete);
// Which file column (0-based) feeds which expected column of the kind: each header, left to right,
// goes to the first still free column whose keys hold its key. The three first columns of a
// report of the workstation (« Ligne », « Statut », « Message ») feed nothing.
QMap<int, QString> associer(const QStringList& entetes, const TypeImport& type_import);

}  // namespace tableur
