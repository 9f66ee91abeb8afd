#pragma once
// The text primitives of the import: the key every header, synonym and option is matched by, and
// proper names re-cased and split.

#include <QString>
#include <QStringList>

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
// The one rule by which a guardian's, a parent's or a staff member's name written in one cell is
// split into (given names, surname), on every road (the imports, the forms, the API's
// `tuteur_nom`), from the text as it was typed in a school of `pays` (its `pays` as the school
// form names it; Mali's words when none): the civil titles at its head (« M. », « Dr », « Me »,
// « Feu », « Veuve »…) and the honorifics wherever they stand (« Mme », « El Hadj », « Elh. »,
// « Hadja », « Adja », « Imam », and the country's own, « Mallam » in Niger or Cameroon…) taken
// off, an honorific only while a given name and a surname are left once it is off, a given name
// of the country that looks like a title (« Hadjara » in Niger) never; a married or widowed tie
// (« épouse X », « ép. X », « Epse X », « née X », « veuve X », « Vve X », any case) wherever it
// stands, after the surname or after the given names, goes with the name after it behind the
// surname, never into the given names (« TRAORÉ Aminata épouse OUATTARA » is Aminata, « Traoré
// épouse Ouattara »); among the other words, those in capitals are the surname wherever they
// stand; without capitals, the order given (`prenom_d_abord`) decides, a given name's first piece
// (« Serigne », « Sokhna », « Mame »…) staying with the given name it opens and never taken for
// the surname. Each part's case is cleaned after the split (`nom_propre`). Where the register
// writes a person's whole name, surname, post-name and given name (the RD Congo: « Kabasele Mbuyi
// Trésor », « Ilunga wa Ilunga Patrice »), the given name is the one word at the end the order
// asks for, the other words the surname: the given name last, unless `ordre_de_l_entete` says the
// order given is a header's (« Prénom et nom »).
std::pair<QString, QString> separer_nom_complet(const Valeur& valeur, bool prenom_d_abord = false,
                                                const QString& pays = {}, bool ordre_de_l_entete = false);
// Whether the register of the school's country writes a whole name as surname, post-name and
// given name (the RD Congo), the post-name kept with the surname.
bool nom_entier_du_pays(const QString& pays);
// The words of a name without its titles and honorifics in a school of `pays` (one word at
// least is kept).
QStringList _sans_honorifiques(const QStringList& mots, const QString& pays = {});
// Whether the word ties a surname to another (« épouse », « ép. », « Epse », « née », « veuve »,
// « Vve », « wa »).
bool _alliance(const QString& mot);
// The key that one person's name gives however it is ordered, cased, titled or accented in a
// school of `pays`: his given names and his own surname, without titles and honorifics (however
// few words are left), without the ties to another surname and the names they bring, without
// given names' first pieces, keyed, sorted. Two lines of one guardian, written with and without
// « Adja », « Serigne », « Mallam » or « épouse X », give one key.
QString cle_de_personne(const QString& prenom, const QString& nom, const QString& pays = {});
// The key of a person named in one cell (a pupil's `tuteur_nom`), split as the API splits it.
QString cle_du_nom_entier(const QString& nom_complet, const QString& pays = {});
// A name split by `separer_nom_complet` written back in one text that the rule splits the same
// way: the given names, then the surname in capitals (« Aminata THIAW »).
QString nom_a_transmettre(const QString& prenom, const QString& nom);
// Whether the header puts the given names first (its key begins with « prenom » or « first »).
bool prenom_d_abord(const QString& entete);
// Whether the header puts the surname first (« Nom et prénom du tuteur », « NOM PRENOM »…).
bool nom_d_abord(const QString& entete);

// ---- Header association ----

// The key of a header cell: its clean text without its parenthesised and bracketed remarks and its
// asterisks, keyed.
QString _cle_entete(const Valeur& entete);

}  // namespace tableur
