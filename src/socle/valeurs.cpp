/*
 * Reads loosely typed JSON values as text, integers, reals and dates, and offers the rounding and
 * text helpers that go with them. A conversion that can fail returns an empty optional, and the
 * `_ou` forms replace that with the caller's default. Field lookups return references, either into
 * the caller's value or to a shared constant, so they copy nothing. Date reading is layered:
 * fixed-position digits, then a calendar date, then a full timestamp whose offset decides how it
 * becomes local time.
 */
#include "socle/valeurs.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace valeurs {

// Emptiness goes by type: null, false, zero, and an empty text, array or object are empty. The
// texts "0" and " " are not, nor is NaN, which does not equal 0.0.
bool vide(const Json& v) {
    switch (v.type()) {
    case Json::value_t::null: return true;
    case Json::value_t::boolean: return !v.get<bool>();
    case Json::value_t::number_integer: return v.get<long long>() == 0;
    case Json::value_t::number_unsigned: return v.get<unsigned long long>() == 0;
    case Json::value_t::number_float: return v.get<double>() == 0.0;
    case Json::value_t::string: return v.get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object: return v.empty();
    default: return true;
    }
}

QString texte(const Json& v) {
    switch (v.type()) {
    case Json::value_t::null: return QStringLiteral("None");
    case Json::value_t::boolean: return v.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    case Json::value_t::string: return json::chaine(v);
    case Json::value_t::number_float: {
        const double d = v.get<double>();
        // Non-finite numbers are handled before `dump`, which would write them as null.
        if (std::isnan(d)) return QStringLiteral("nan");
        if (std::isinf(d)) return d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
        return json::qstring(v.dump());
    }
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return json::qstring(v.dump());
    default: {
        json::Forme f;
        f.separateur = ", ";
        f.deux_points = ": ";
        return json::qstring(json::ecrire(v, f));
    }
    }
}

// The result refers to `valeur` itself when it is an object, so `valeur` must outlive it.
const Json& objet_ou_vide(const Json& valeur) {
    static const Json vide = Json::object();
    return valeur.is_object() ? valeur : vide;
}

// A missing key, a null field and a parent that is not an object all give null, so lookups can be
// chained without tests. The reference is valid only as long as `objet` is alive and unchanged.
const Json& champ(const Json& objet, std::string_view cle) {
    static const Json nul;
    if (!objet.is_object()) return nul;
    auto it = objet.find(cle);
    return it == objet.end() ? nul : *it;
}

// Only null or missing becomes empty text here: 0 gives "0" and false gives "False".
// `texte_ou_vide` turns both into empty text.
QString texte_de(const Json& objet, std::string_view cle) {
    const Json& v = champ(objet, cle);
    return v.is_null() ? QString() : texte(v);
}

QString texte_ou_vide(const Json& valeur) { return vide(valeur) ? QString() : texte(valeur); }

QString texte_ou_vide(const Json& objet, std::string_view cle) { return texte_ou_vide(champ(objet, cle)); }

namespace {

// The result is a view into the caller's characters, which must outlive it. The range from '\t' to
// '\r' takes in line feed, vertical tab and form feed.
std::string_view rogner(std::string_view s) {
    // ASCII white space only here: numbers in texts come from the server or a file.
    while (!s.empty() && (s.front() == ' ' || (s.front() >= '\t' && s.front() <= '\r'))) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || (s.back() >= '\t' && s.back() <= '\r'))) s.remove_suffix(1);
    return s;
}

}  // namespace

// A number or boolean is converted, and a text must be a whole integer: 12.9 gives 12, but the
// text "12.9" gives nothing.
std::optional<long long> entier(const Json& v) {
    switch (v.type()) {
    case Json::value_t::boolean: return v.get<bool>() ? 1 : 0;
    case Json::value_t::number_integer: return v.get<long long>();
    case Json::value_t::number_unsigned: {
        const auto u = v.get<unsigned long long>();
        // A larger unsigned value has no signed counterpart and is refused rather than wrapped.
        if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return std::nullopt;
        return static_cast<long long>(u);
    }
    case Json::value_t::number_float: {
        const double d = v.get<double>();
        // The bound lies just under 2^63, about 9.223e18, so the cast below stays within range.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
        return static_cast<long long>(std::trunc(d));
    }
    case Json::value_t::string: {
        std::string_view s = rogner(v.get_ref<const std::string&>());
        // `from_chars` does not accept a leading "+", so it is removed first.
        if (!s.empty() && s.front() == '+') s.remove_prefix(1);
        long long n = 0;
        auto [fin, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        // The parse must reach the end of the text, so "12abc" is refused; a number too large for
        // long long fails through `ec`.
        if (ec != std::errc() || fin != s.data() + s.size() || s.empty()) return std::nullopt;
        return n;
    }
    default: return std::nullopt;
    }
}

long long entier_ou(const Json& v, long long defaut) { return entier(v).value_or(defaut); }

// Integers beyond 2^53 may lose their last digits here. The result is not limited to finite
// values, since a float is passed on as it is.
std::optional<double> reel(const Json& v) {
    switch (v.type()) {
    case Json::value_t::boolean: return v.get<bool>() ? 1.0 : 0.0;
    case Json::value_t::number_integer: return static_cast<double>(v.get<long long>());
    case Json::value_t::number_unsigned: return static_cast<double>(v.get<unsigned long long>());
    case Json::value_t::number_float: return v.get<double>();
    case Json::value_t::string: {
        std::string_view s = rogner(v.get_ref<const std::string&>());
        if (!s.empty() && s.front() == '+') s.remove_prefix(1);
        double d = 0;
        // `from_chars` ignores the locale: the decimal sign is a point, and "1,5" is refused
        // because the parse stops at the comma.
        auto [fin, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
        if (ec != std::errc() || fin != s.data() + s.size() || s.empty()) return std::nullopt;
        return d;
    }
    default: return std::nullopt;
    }
}

double reel_ou(const Json& v, double defaut) { return reel(v).value_or(defaut); }

// Under the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
double arrondi_pair(double x) { return std::nearbyint(x); }

// `x` must be finite and its rounded value must fit in a long long, or the cast is undefined.
long long arrondi_entier(double x) { return static_cast<long long>(std::nearbyint(x)); }

// Rounds to `decimales` places, ties to even, working on decimal digits. `decimales` must lie
// between 0 and 60, the number of decimals printed; outside that range `substr` throws.
double arrondi_pair(double x, int decimales) {
    if (!std::isfinite(x)) return x;
    // Decide on the exact binary value: print it with enough digits, then round the decimal text.
    char tampon[512];
    // The largest double takes 309 digits, plus sign, point and 60 decimals, so the buffer is
    // large enough.
    auto r = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::fixed, 60);
    std::string s(tampon, r.ptr);
    const auto point = s.find('.');
    const bool negatif = !s.empty() && s[0] == '-';
    std::string chiffres = s.substr(negatif ? 1 : 0, point - (negatif ? 1 : 0));
    std::string fraction = s.substr(point + 1);
    // `garde` holds the kept digits without the point, and `reste` those that decide. 2.675 is
    // stored slightly below its written value, so at two places `reste` starts with 4 and the
    // result is 2.67.
    std::string garde = chiffres + fraction.substr(0, static_cast<size_t>(decimales));
    const std::string reste = fraction.substr(static_cast<size_t>(decimales));
    bool monter = false;
    if (!reste.empty()) {
        if (reste[0] > '5') {
            monter = true;
        } else if (reste[0] == '5') {
            // A non-zero digit after the 5 means more than half. On an exact tie the last kept
            // digit decides: 0.125 stays at 0.12, while 0.375 goes up to 0.38.
            const bool au_dela = reste.find_first_not_of('0', 1) != std::string::npos;
            const int dernier = garde.empty() ? 0 : garde.back() - '0';
            monter = au_dela || (dernier % 2 == 1);
        }
    }
    if (monter) {
        // The carry runs left through the nines. 99.96875 at one place keeps "999", which becomes
        // "000" and then "1000", read below as 100.0.
        int k = static_cast<int>(garde.size()) - 1;
        while (k >= 0 && garde[static_cast<size_t>(k)] == '9') garde[static_cast<size_t>(k--)] = '0';
        if (k < 0)
            garde.insert(garde.begin(), '1');
        else
            ++garde[static_cast<size_t>(k)];
    }
    // The point is placed by counting from the right, so a digit added by the carry falls in the
    // integer part.
    std::string texte_final = (negatif ? "-" : "") + garde.substr(0, garde.size() - static_cast<size_t>(decimales)) +
                              "." + garde.substr(garde.size() - static_cast<size_t>(decimales));
    double resultat = 0;
    std::from_chars(texte_final.data(), texte_final.data() + texte_final.size(), resultat);
    return resultat;
}

// Counts code points, not UTF-16 units: a surrogate pair counts once, and so does a lone
// surrogate.
qsizetype longueur(const QString& t) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) ++i;
        ++n;
    }
    return n;
}

// Orders by code point, which plain UTF-16 order does not: U+1F600 sorts after U+FF5E although its
// first unit, 0xD83D, is smaller. When one text begins the other, the shorter comes first.
int comparer(const QString& a, const QString& b) {
    const auto ua = a.toUcs4();
    const auto ub = b.toUcs4();
    const auto n = std::min(ua.size(), ub.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (ua[i] != ub[i]) return ua[i] < ub[i] ? -1 : 1;
    }
    return ua.size() == ub.size() ? 0 : (ua.size() < ub.size() ? -1 : 1);
}

// Takes the first `n` code points without cutting a surrogate pair; a shorter text comes back
// whole.
QString debut(const QString& t, qsizetype n) {
    qsizetype i = 0;
    qsizetype vus = 0;
    while (i < t.size() && vus < n) {
        if (t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) ++i;
        ++i;
        ++vus;
    }
    return t.left(i);
}

// Callers pass single UTF-16 units, which is enough because the characters listed all fit in one
// unit and no surrogate matches.
bool blanc(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

QString sans_blancs(const QString& t) {
    qsizetype debut_ = 0;
    qsizetype fin = t.size();
    while (debut_ < fin && blanc(t[debut_].unicode())) ++debut_;
    while (fin > debut_ && blanc(t[fin - 1].unicode())) --fin;
    return t.mid(debut_, fin - debut_);
}

// Runs of blanks produce no empty words: "  a  b " gives "a" and "b".
QStringList mots(const QString& t) {
    QStringList sortie;
    QString courant;
    for (QChar c : t) {
        if (blanc(c.unicode())) {
            if (!courant.isEmpty()) sortie << courant;
            courant.clear();
        } else {
            courant += c;
        }
    }
    // The last word has no blank after it to push it out.
    if (!courant.isEmpty()) sortie << courant;
    return sortie;
}

namespace {

// Reads `n` digits at a fixed position, or gives -1 if one is not a digit. The caller must have
// checked that the range lies inside `t`.
int chiffres(std::string_view t, std::size_t debut, std::size_t n) {
    int v = 0;
    for (std::size_t i = debut; i < debut + n; ++i) {
        if (t[i] < '0' || t[i] > '9') return -1;
        v = v * 10 + (t[i] - '0');
    }
    return v;
}

}  // namespace

std::optional<QDate> date_iso(std::string_view t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
    const int a = chiffres(t, 0, 4), m = chiffres(t, 5, 2), j = chiffres(t, 8, 2);
    // A failed read gives -1, so the test on the year refuses both that and year 0. Days such as
    // 30 February are left to `isValid`.
    if (a < 1 || m < 0 || j < 0) return std::nullopt;
    const QDate d(a, m, j);
    if (!d.isValid()) return std::nullopt;
    return d;
}

std::optional<QDate> date_en_tete(const Json& valeur) {
    if (vide(valeur)) return std::nullopt;
    if (valeur.is_string()) {
        const std::string& t = valeur.get_ref<const std::string&>();
        // Cutting by bytes is enough: a date is pure ASCII, and a character cut in half fails the
        // digit test.
        return date_iso(std::string_view(t).substr(0, std::min<std::size_t>(10, t.size())));
    }
    return date_iso(json::utf8(debut(texte(valeur), 10)));
}

// Accepts a date, "T" or a space, hours and minutes, then optional seconds, fraction and zone.
// Whatever is left over makes the whole text fail.
std::optional<Horodatage> horodatage(std::string_view t) {
    if (t.size() < 16 || (t[10] != 'T' && t[10] != ' ') || t[13] != ':') return std::nullopt;
    const auto date = date_iso(t.substr(0, 10));
    if (!date) return std::nullopt;
    Horodatage h;
    h.date = *date;
    h.heure = chiffres(t, 11, 2);
    h.minute = chiffres(t, 14, 2);
    if (h.heure < 0 || h.heure > 23 || h.minute < 0 || h.minute > 59) return std::nullopt;
    std::size_t i = 16;
    if (i < t.size() && t[i] == ':') {
        if (i + 3 > t.size()) return std::nullopt;
        h.seconde = chiffres(t, i + 1, 2);
        if (h.seconde < 0 || h.seconde > 59) return std::nullopt;
        i += 3;
        if (i < t.size() && t[i] == '.') {
            std::size_t n = 0;
            ++i;
            while (i + n < t.size() && t[i + n] >= '0' && t[i + n] <= '9') ++n;
            if (n < 1 || n > 6) return std::nullopt;
            h.microseconde = chiffres(t, i, n);
            // The fraction is scaled to six digits: ".5" reads as 5 and becomes 500000.
            for (std::size_t k = n; k < 6; ++k) h.microseconde *= 10;
            i += n;
        }
    }
    // With no zone, `decalage` stays unset, which `local` tells apart from an offset of 0.
    if (i == t.size()) return h;
    if (t[i] == 'Z') {
        if (i + 1 != t.size()) return std::nullopt;
        h.decalage = 0;
        return h;
    }
    // The length is tested before `t[i + 3]` is read, and it also forbids text after the offset.
    if ((t[i] != '+' && t[i] != '-') || i + 6 != t.size() || t[i + 3] != ':') return std::nullopt;
    const int oh = chiffres(t, i + 1, 2), om = chiffres(t, i + 4, 2);
    if (oh < 0 || oh > 23 || om < 0 || om > 59) return std::nullopt;
    // The offset is in seconds east of UTC: "-05:30" gives -19800.
    h.decalage = (oh * 3600 + om * 60) * (t[i] == '-' ? -1 : 1);
    return h;
}

qint64 Horodatage::secondes_unix() const {
    constexpr qint64 JOUR_1970 = 2440588;  // Julian day of 1970-01-01
    // Subtracting the offset gives UTC: 01:00 at +01:00 on 1970-01-01 is 3600 - 3600 = 0. Without
    // an offset the time counts as UTC.
    return (date.toJulianDay() - JOUR_1970) * 86400 + heure * 3600 + minute * 60 + seconde - decalage.value_or(0);
}

QDateTime Horodatage::local() const {
    const QTime temps(heure, minute, seconde, microseconde / 1000);
    // A time without an offset is taken as local wall-clock time as it stands, so it must not go
    // through `secondes_unix`.
    if (!decalage) return QDateTime(date, temps);
    return QDateTime::fromSecsSinceEpoch(secondes_unix()).addMSecs(microseconde / 1000).toLocalTime();
}

}  // namespace valeurs
