/*
 * Spells whole amounts in French words, and formats amounts and dates for display. JSON values go
 * through entier, which gives a long long or nothing; the word functions count nothing as zero,
 * while _francs shows a dash. en_lettres settles zero and the sign, positif splits the rest by
 * scale, and _sous_mille and _sous_cent spell each group below a thousand. devant_la_monnaie adds
 * the "de" that French puts between a round million or milliard and the currency.
 */
#include "regles/compta/en_lettres.h"

#include "socle/jour_de_l_ecole.h"
#include "socle/monnaie.h"
#include "socle/valeurs.h"

#include <QDate>

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace en_lettres {

// Entry 0 is empty so that a month number from 1 to 12 serves directly as the index.
const QString MOIS[13] = {
    QString(),
    QStringLiteral("Janvier"),
    QStringLiteral("Février"),
    QStringLiteral("Mars"),
    QStringLiteral("Avril"),
    QStringLiteral("Mai"),
    QStringLiteral("Juin"),
    QStringLiteral("Juillet"),
    QStringLiteral("Août"),
    QStringLiteral("Septembre"),
    QStringLiteral("Octobre"),
    QStringLiteral("Novembre"),
    QStringLiteral("Décembre"),
};

namespace {

// Runs to 19, not 9, because the seventies and nineties are built on 10 to 19 in _sous_cent.
const char* const UNITES[20] = {"zéro",     "un",     "deux",  "trois",    "quatre",   "cinq",    "six",
                                "sept",     "huit",   "neuf",  "dix",      "onze",     "douze",   "treize",
                                "quatorze", "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf"};
// Indexed by the tens digit, 2 to 6 only.
const char* const DIZAINES[7] = {"", "", "vingt", "trente", "quarante", "cinquante", "soixante"};

QString unite(int n) { return QString::fromUtf8(UNITES[n]); }

// A scale word with its value; pluriel says whether it takes an s, which "mille" does not.
struct Palier {
    long long palier;
    const char* nom;
    bool pluriel;
};
// Must stay in descending order: positif divides by each scale and hands the remainder to the
// next.
constexpr Palier PALIERS[] = {{1000000000LL, "milliard", true}, {1000000LL, "million", true}, {1000LL, "mille", false}};

// The words of a positive amount.
QString positif(long long n) {
    // Expects n > 0, since zero would give an empty text. 2001005 gives "deux millions", then
    // "mille", then "cinq".
    QStringList morceaux;
    for (const Palier& p : PALIERS) {
        const long long q = n / p.palier;
        n %= p.palier;
        if (q == 0) continue;
        // French says "mille" alone, while one million keeps its "un".
        if (p.palier == 1000 && q == 1) {
            morceaux << QStringLiteral("mille");
            continue;
        }
        // Only the milliards may count past 999: their count is an amount of its own.
        QString tete = q < 1000 ? _sous_mille(static_cast<int>(q)) : positif(q);
        // "cents" and "vingts" lose their s before "mille", a numeral, but keep it before
        // "million", a noun: 200000 is "deux cent mille", 200000000 is "deux cents millions".
        if (p.palier == 1000 && (tete.endsWith(QStringLiteral("cents")) || tete.endsWith(QStringLiteral("vingts"))))
            tete.chop(1);
        QString piece = tete + QLatin1Char(' ') + QString::fromUtf8(p.nom);
        if (p.pluriel && q > 1) piece += QLatin1Char('s');
        morceaux << piece;
    }
    if (n != 0) morceaux << _sous_mille(static_cast<int>(n));
    return morceaux.join(QLatin1Char(' '));
}

}  // namespace

std::optional<long long> entier(const Json& valeur) {
    // Only null and false count as 0; true matches no branch below and gives nothing.
    if (valeur.is_null() || (valeur.is_boolean() && !valeur.get<bool>())) return 0;
    if (valeur.is_number_integer()) {
        if (valeur.is_number_unsigned()) {
            const auto u = valeur.get<unsigned long long>();
            // Checked before the cast, which would otherwise turn a larger value negative.
            if (u > static_cast<unsigned long long>(LLONG_MAX)) return std::nullopt;
            return static_cast<long long>(u);
        }
        return valeur.get<long long>();
    }
    if (valeur.is_number_float()) {
        // Decimals are cut toward zero: 1999.9 gives 1999 and -1.5 gives -1.
        const double d = std::trunc(valeur.get<double>());
        // Beyond ±2^63 (and NaN) there is no whole value to write.
        if (!(d > -9.2e18 && d < 9.2e18)) return std::nullopt;
        return static_cast<long long>(d);
    }
    if (!valeur.is_string()) return std::nullopt;
    const std::string texte = valeur.get<std::string>();
    const QString propre = valeurs::sans_blancs(QString::fromStdString(texte));
    // An empty text is 0, but a text of blanks alone is unreadable.
    if (propre.isEmpty()) return texte.empty() ? std::optional<long long>(0) : std::nullopt;
    std::string chiffres = propre.toStdString();
    bool negatif = false;
    // The sign is taken off by hand because from_chars refuses a leading plus. The digits-only
    // test that follows then rejects a second sign, and also "12.5", although the number 12.5 is
    // accepted.
    if (chiffres.front() == '+' || chiffres.front() == '-') {
        negatif = chiffres.front() == '-';
        chiffres.erase(0, 1);
    }
    if (chiffres.empty()) return std::nullopt;
    for (const char c : chiffres)
        if (c < '0' || c > '9') return std::nullopt;
    long long n = 0;
    const auto [fin, erreur] = std::from_chars(chiffres.data(), chiffres.data() + chiffres.size(), n);
    // A run of digits too long for a long long ends here as nothing.
    if (erreur != std::errc() || fin != chiffres.data() + chiffres.size()) return std::nullopt;
    return negatif ? -n : n;
}

QString _sous_cent(int n) {
    // Guards the table lookups below: an index outside them would read past their end.
    if (n < 0 || n > 99) return QString();
    if (n < 20) return unite(n);
    if (n < 70) {
        const QString dizaine = QString::fromUtf8(DIZAINES[n / 10]);
        const int u = n % 10;
        if (u == 0) return dizaine;
        // "et" is used for 21, 31, 41, 51 and 61; 71 has its own case below, and 81 and 91 go
        // without.
        if (u == 1) return dizaine + QStringLiteral("-et-un");
        return dizaine + QLatin1Char('-') + unite(u);
    }
    if (n < 80) {
        // The seventies count on from sixty: 75 leaves 15, "soixante-quinze".
        const int r = n - 60;
        return QStringLiteral("soixante-") + (r == 11 ? QStringLiteral("et-onze") : unite(r));
    }
    // 80 to 99 count on from eighty: 92 leaves 12, "quatre-vingt-douze". Only 80 itself takes the
    // s.
    const int r = n - 80;
    if (r == 0) return QStringLiteral("quatre-vingts");
    return QStringLiteral("quatre-vingt-") + unite(r);
}

QString _sous_mille(int n) {
    if (n < 0 || n > 999) return QString();
    if (n < 100) return _sous_cent(n);
    const int c = n / 100;
    const int r = n % 100;
    const QString tete = c == 1 ? QStringLiteral("cent") : unite(c) + QStringLiteral(" cent");
    // "cent" takes its s only when multiplied and last: 300 is "trois cents", 301 "trois cent un",
    // 100 "cent".
    if (r == 0) return c > 1 ? tete + QLatin1Char('s') : tete;
    return tete + QLatin1Char(' ') + _sous_cent(r);
}

QString en_lettres(long long montant) {
    if (montant == 0) return QStringLiteral("zéro");
    if (montant < 0) {
        // -2^63 has no positive counterpart: its last unit is dropped rather than overflowing.
        const long long absolu = montant == LLONG_MIN ? LLONG_MAX : -montant;
        return QStringLiteral("moins ") + positif(absolu);
    }
    return positif(montant);
}

QString en_lettres(const Json& montant) { return en_lettres(entier(montant).value_or(0)); }

QString devant_la_monnaie(long long montant) {
    const QString mots = en_lettres(montant);
    // 2000000 becomes "deux millions de", while 2000500 ends in "cinq cents" and is returned
    // unchanged.
    for (const char* fin : {" million", " millions", " milliard", " milliards"})
        if (mots.endsWith(QString::fromUtf8(fin))) return mots + QStringLiteral(" de");
    return mots;
}

QString devant_la_monnaie(const Json& montant) { return devant_la_monnaie(entier(montant).value_or(0)); }

QString _francs(const Json& valeur) {
    const std::optional<long long> n = entier(valeur);
    if (!n) return QStringLiteral("—");
    // The longest long long takes 20 characters with its sign, so 24 are enough.
    char tampon[24];
    const auto [fin, erreur] = std::to_chars(tampon, tampon + sizeof tampon, *n);
    std::string chiffres(tampon, erreur == std::errc() ? fin : tampon);
    std::string signe;
    // The sign is set aside before grouping; counted as a digit, it would turn -123 into "- 123".
    if (!chiffres.empty() && chiffres.front() == '-') {
        signe = "-";
        chiffres.erase(0, 1);
    }
    std::string groupe;
    for (size_t k = 0; k < chiffres.size(); ++k) {
        if (k > 0 && (chiffres.size() - k) % 3 == 0) groupe += ' ';
        groupe += chiffres[k];
    }
    return QString::fromStdString(signe + groupe) + QLatin1Char(' ') + monnaie::symbole_long();
}

QString _date_fr(const Json& valeur) {
    const std::optional<QDate> d = valeurs::date_en_tete(valeur);
    // A value without a valid date gives the school's current day, not an empty text.
    const QDate date = d && d->isValid() ? *d : jour_de_l_ecole::aujourdhui();
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

}  // namespace en_lettres
