// Amounts as a receipt writes them: in French words (the server's own rule for its receipts, word
// for word, so that the receipt drawn on the workstation and the one of the web back-office say the
// same sum the same way), in figures with the currency's long symbol, and the receipt's date. Plain
// functions without state, on any thread; none of them throws on a bad value.
#pragma once

#include "socle/json.h"

#include <QString>

#include <optional>

namespace en_lettres {

// The month names by number, entry 0 empty: "", "Janvier", ..., "Décembre".
extern const QString MOIS[13];

// The whole value of an amount: an empty value (null, false, 0, "") is 0; a number its integer
// part cut toward zero; a text the whole number it spells in decimal digits (optional sign,
// blanks around). None for anything else ("12.5", "abc", true, an array, a number too large).
std::optional<long long> entier(const Json& valeur);

// The words of 0 ≤ n ≤ 99 and of 0 ≤ n ≤ 999 ("" outside).
QString _sous_cent(int n);
QString _sous_mille(int n);

// A whole amount in words: "zéro" for nothing and for what cannot be read, "cent vingt-cinq
// mille", "quatre-vingts millions". Beyond the scale ("milliard" counted past 999), the count of
// milliards is itself written in words; a negative amount begins with "moins".
QString en_lettres(const Json& montant);
QString en_lettres(long long montant);

// The words of an amount as they stand before the currency's name: "un million de" (francs CFA),
// "trois milliards de", as French joins a round million or milliard to a noun by « de »;
// otherwise the words alone ("un million cinq cent mille", "cent vingt-cinq mille").
QString devant_la_monnaie(const Json& montant);
QString devant_la_monnaie(long long montant);

// The amount in figures, its thousands grouped by an ordinary blank, then a blank and the
// currency's long symbol read now: "125 000 F CFA"; "0 F CFA" for an empty value, "—" for what
// cannot be read.
QString _francs(const Json& valeur);

// The first ten characters of the value's text read as an ISO date, written dd/mm/yyyy; today's
// date of this computer when they do not read.
QString _date_fr(const Json& valeur);

}  // namespace en_lettres
