/*
 * Turns a cell value into text along two paths. `texte` gives the cleaned form, with blanks
 * collapsed and a date-time reduced to its day, while `texte_brut` keeps a text's own spacing and
 * a date-time's time. Both test the variant's alternatives in turn, and `texte` passes the kinds
 * it does not treat itself to `texte_brut`. Floating values have two layouts: `texte_du_reel` for
 * the raw path and `_repr` for the clean one. The functions share no state, so they can be called
 * in any order.
 */
#include "regles/tableur/tableur.h"
#include "socle/litteral.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tableur {

QString texte_du_reel(double x) {
    char tampon[64];
    auto fin = std::to_chars(tampon, tampon + sizeof tampon, x).ptr;
    std::string s(tampon, fin);
    // The "n" catches "inf" and "nan", which must not gain ".0"; "1e+20" is left alone because of
    // its "e".
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return QString::fromStdString(s);
}

QString texte_imbrique(const Imbrique& imbrique) { return json::qstring(json::compact(imbrique.valeur)); }

namespace {

using litteral::u;

QString date(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

}  // namespace

// `get_if` matches the exact alternative, so a boolean is not taken for an integer and gives no
// value.
std::optional<QString> nombre_ecrit(const Valeur& valeur) {
    if (auto e = std::get_if<long long>(&valeur)) return QString::number(*e);
    if (auto d = std::get_if<double>(&valeur)) return texte_du_reel(*d);
    if (auto m = std::get_if<Decimal>(&valeur)) return m->texte();
    return std::nullopt;
}

QString date_et_heure(const QDateTime& dt) {
    if (!dt.isValid()) return {};
    const QTime h = dt.time();
    return date(dt.date()) + QLatin1Char(' ') +
           h.toString(h.second() ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

bool non_fini(const Valeur& valeur) {
    const auto* d = std::get_if<double>(&valeur);
    return d && !std::isfinite(*d);
}

QString texte_brut(const Valeur& valeur) {
    if (auto t = std::get_if<QString>(&valeur)) return coupe_au_maximum(*t);
    // Must come before `nombre_ecrit`, which would write "inf" or "nan" as a number's text.
    if (non_fini(valeur)) return {};
    if (auto n = nombre_ecrit(valeur)) return *n;
    if (auto d = std::get_if<QDate>(&valeur)) return date(*d);
    if (auto dt = std::get_if<QDateTime>(&valeur)) return date_et_heure(*dt);
    if (auto i = std::get_if<Imbrique>(&valeur)) return coupe_au_maximum(texte_imbrique(*i));
    return {};
}

bool est_blanc(char32_t c) {
    return QChar::isSpace(c) || (c >= 0x1C && c <= 0x1F) || c == 0x00A0 || c == 0x202F || c == 0x2007 || c == 0x2009;
}

QString _repr(double x) {
    // Neither NaN nor an infinity has an "e" in its scientific text, and the split below relies on
    // finding one.
    if (std::isnan(x)) return u("nan");
    if (std::isinf(x)) return x < 0 ? u("-inf") : u("inf");
    if (x == 0.0) return std::signbit(x) ? u("-0.0") : u("0.0");
    char tampon[64];
    const auto fin = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::scientific).ptr;
    const std::string s(tampon, fin);
    // "-d.ddde±XX": the significant digits and the decimal exponent of the first one.
    const bool negatif = s[0] == '-';
    const std::size_t e = s.find('e');
    std::string chiffres;
    for (std::size_t k = negatif ? 1 : 0; k < e; ++k)
        if (s[k] != '.') chiffres += s[k];
    const int exposant = std::stoi(s.substr(e + 1));
    std::string r = negatif ? "-" : "";
    if (exposant < -4 || exposant >= 16) {
        r += chiffres.substr(0, 1);
        if (chiffres.size() > 1) r += "." + chiffres.substr(1);
        const int a = std::abs(exposant);
        r += exposant < 0 ? "e-" : "e+";
        r += (a < 10 ? "0" : "") + std::to_string(a);
    } else if (exposant < 0) {
        // 0.00125 has digits "125" and exponent -3: two zeros follow the point, then the digits.
        r += "0." + std::string(static_cast<std::size_t>(-exposant - 1), '0') + chiffres;
    } else {
        // Digits before the point: 12.5 gives "125" with exponent 1, hence two, "12" then "5".
        // 1200 gives "12" with exponent 3, padded to "1200" before ".0".
        const auto entiers = static_cast<std::size_t>(exposant) + 1;
        if (chiffres.size() <= entiers) {
            r += chiffres + std::string(entiers - chiffres.size(), '0') + ".0";
        } else {
            r += chiffres.substr(0, entiers) + "." + chiffres.substr(entiers);
        }
    }
    return QString::fromStdString(r);
}

QString coupe_au_maximum(const QString& t) {
    if (t.size() <= TEXTE_MAX) return t;
    QString c = t.left(TEXTE_MAX);
    // A high surrogate left at the end has lost its other half, so it goes too and the result is
    // one unit shorter.
    if (c.back().isHighSurrogate()) c.chop(1);
    return c;
}

bool trop_long(const Valeur& valeur) {
    const auto* t = std::get_if<QString>(&valeur);
    return t && t->size() > TEXTE_MAX;
}

QString texte(const Valeur& valeur) {
    if (std::holds_alternative<std::monostate>(valeur)) return {};
    if (auto dt = std::get_if<QDateTime>(&valeur)) return dt->isValid() ? date(dt->date()) : QString();
    if (auto b = std::get_if<bool>(&valeur)) return *b ? QStringLiteral("oui") : QStringLiteral("non");
    if (auto d = std::get_if<double>(&valeur)) {
        if (std::isnan(*d)) return {};
        // A whole number as the digits of that integer, however large (-0.0 gives 0).
        if (std::isfinite(*d) && *d == std::trunc(*d)) {
            if (*d == 0.0) return QStringLiteral("0");
            // The largest finite double has 309 digits, so the buffer holds it with its sign.
            char tampon[400];
            auto fin = std::to_chars(tampon, tampon + sizeof tampon, *d, std::chars_format::fixed, 0).ptr;
            return QString::fromLatin1(tampon, fin - tampon);
        }
        return _repr(*d);
    }
    // Through this path a nested value's text is cut to TEXTE_MAX; a plain text, cleaned below, is
    // not.
    if (!std::holds_alternative<QString>(valeur)) return texte_brut(valeur);
    const QString& brut = std::get<QString>(valeur);
    QString sortie;
    sortie.reserve(brut.size());
    bool blanc_avant = false;
    for (qsizetype i = 0; i < brut.size(); ++i) {
        const char16_t u = brut[i].unicode();
        // Skipped without touching `blanc_avant`: an invisible between two letters joins them, and
        // one inside a run of blanks does not split the run.
        if (est_invisible(u)) continue;
        if (est_blanc(u)) {
            blanc_avant = true;
            continue;
        }
        // A blank is written only once a kept character follows, which trims both ends and reduces
        // "  a   b " to "a b".
        if (blanc_avant && !sortie.isEmpty()) sortie += QLatin1Char(' ');
        blanc_avant = false;
        sortie += brut[i];
    }
    return sortie;
}

}  // namespace tableur
