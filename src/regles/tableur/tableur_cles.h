#pragma once
// The text primitives of the import: the key every header, synonym and option is matched by, and
// proper names re-cased and split.

#include <QString>

#include <utility>

#include "regles/tableur/tableur.h"

namespace tableur {

// ---- Text keys and proper names ----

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

}  // namespace tableur
