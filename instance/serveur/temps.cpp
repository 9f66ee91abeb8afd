/*
 * Converts between microseconds since the epoch and calendar text, and hands out increasing
 * time-stamps. Writing and reading both go through a count of days, with one pair of functions
 * turning dates into days and back. The clock's offset and the last stamp are shared under one
 * mutex; the latest stamp already stored must be given to `au_moins` before new ones are drawn, or
 * they could fall before it.
 */
#include "serveur/temps.h"

#include <algorithm>
#include <charconv>

namespace instance {

namespace {

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
std::int64_t jours_depuis_civil(std::int64_t a, unsigned m, unsigned j) {
    // Years are counted from March, so that the leap day comes last; January and February belong
    // to the year before.
    a -= m <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 to round down.
    const std::int64_t ere = (a >= 0 ? a : a - 399) / 400;
    const unsigned ada = static_cast<unsigned>(a - ere * 400);
    const unsigned jda = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + j - 1;
    const unsigned jde = ada * 365 + ada / 4 - ada / 100 + jda;
    // For 1 January 1970, `a` is 1969, `ere` 4, `ada` 369, `jda` 306 and `jde` 135080: 4 * 146097
    // + 135080 - 719468 = 0.
    return ere * 146097 + static_cast<std::int64_t>(jde) - 719468;
}

void civil_depuis_jours(std::int64_t z, std::int64_t& a, unsigned& m, unsigned& j) {
    z += 719468;
    const std::int64_t ere = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned jde = static_cast<unsigned>(z - ere * 146097);
    // Takes out the leap days before dividing by 365. The last term matters on the last day of an
    // era: 146096 - 100 + 4 - 1 = 145999 gives year 399, not 400.
    const unsigned ada = (jde - jde / 1460 + jde / 36524 - jde / 146096) / 365;
    const unsigned jda = jde - (365 * ada + ada / 4 - ada / 100);
    const unsigned mp = (5 * jda + 2) / 153;
    j = jda - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    a = static_cast<std::int64_t>(ada) + ere * 400 + (m <= 2);
}

// Pads with zeros on the left; a number longer than `largeur` is written whole.
void chiffres(std::string& s, std::int64_t v, int largeur) {
    char tampon[24];
    const auto fin = std::to_chars(tampon, tampon + sizeof tampon, v).ptr;
    const int n = static_cast<int>(fin - tampon);
    for (int i = n; i < largeur; ++i) s.push_back('0');
    s.append(tampon, fin);
}

constexpr std::int64_t US_PAR_JOUR = 86400LL * 1000000LL;

}  // namespace

std::int64_t Temps::maintenant_us() const {
    std::lock_guard<std::mutex> g(verrou_);
    return horloge_.epoque_ms() * 1000 + decalage_us_;
}

std::int64_t Temps::estampille() {
    std::lock_guard<std::mutex> g(verrou_);
    // `maintenant_us` cannot be called here: it would lock the same non-recursive mutex again.
    const std::int64_t maintenant = horloge_.epoque_ms() * 1000 + decalage_us_;
    // The clock counts milliseconds, so two stamps drawn within one get consecutive microseconds.
    // A clock that steps back does not pull the stamps back either.
    dernier_us_ = std::max(maintenant, dernier_us_ + 1);
    return dernier_us_;
}

void Temps::avancer_ms(std::int64_t ms) {
    std::lock_guard<std::mutex> g(verrou_);
    if (ms > 0) decalage_us_ += ms * 1000;
}

void Temps::au_moins(std::int64_t us) {
    std::lock_guard<std::mutex> g(verrou_);
    dernier_us_ = std::max(dernier_us_, us);
}

namespace temps {

std::string texte(std::int64_t us) {
    std::int64_t jours = us / US_PAR_JOUR;
    std::int64_t reste = us % US_PAR_JOUR;
    // A time before 1970 leaves a negative remainder: -1 becomes day -1 and 86399999999, the last
    // microsecond of 31 December 1969.
    if (reste < 0) {
        reste += US_PAR_JOUR;
        --jours;
    }
    std::int64_t a;
    unsigned m, j;
    civil_depuis_jours(jours, a, m, j);
    const std::int64_t s = reste / 1000000;
    std::string t;
    t.reserve(27);
    chiffres(t, a, 4);
    t.push_back('-');
    chiffres(t, m, 2);
    t.push_back('-');
    chiffres(t, j, 2);
    t.push_back('T');
    chiffres(t, s / 3600, 2);
    t.push_back(':');
    chiffres(t, s / 60 % 60, 2);
    t.push_back(':');
    chiffres(t, s % 60, 2);
    t.push_back('.');
    chiffres(t, reste % 1000000, 6);
    t.push_back('Z');
    return t;
}

bool lire_chiffres(std::string_view t, std::size_t debut, std::size_t n, int& v) {
    // Compares by subtraction, because `debut + n` could overflow.
    if (debut > t.size() || n > t.size() - debut) return false;
    for (std::size_t i = debut; i < debut + n; ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    std::from_chars(t.data() + debut, t.data() + debut + n, v);
    return true;
}

std::string date(std::int64_t us) { return texte(us).substr(0, 10); }

bool date_valide(const std::string& t) {
    int a = 0, m = 0, j = 0;
    if (t.size() != 10 || t[4] != '-' || t[7] != '-' || !lire_chiffres(t, 0, 4, a) || !lire_chiffres(t, 5, 2, m) ||
        !lire_chiffres(t, 8, 2, j) || m < 1 || m > 12 || j < 1)
        return false;
    // Converting there and back must give the same text.
    const auto us = lire(t + "T12:00:00Z");
    return us && date(*us) == t;
}

std::optional<std::int64_t> lire(std::string_view t) {
    int a, m, j, h, mi, s;
    // The length is tested before any direct index; the first call does its own check.
    if (!lire_chiffres(t, 0, 4, a) || t.size() < 19 || t[4] != '-' || !lire_chiffres(t, 5, 2, m) || t[7] != '-' ||
        !lire_chiffres(t, 8, 2, j) || (t[10] != 'T' && t[10] != ' ') || !lire_chiffres(t, 11, 2, h) || t[13] != ':' ||
        !lire_chiffres(t, 14, 2, mi) || t[16] != ':' || !lire_chiffres(t, 17, 2, s))
        return std::nullopt;
    if (m < 1 || m > 12 || j < 1 || j > 31 || h > 23 || mi > 59 || s > 59) return std::nullopt;
    std::size_t i = 19;
    std::int64_t fraction = 0;
    if (i < t.size() && t[i] == '.') {
        ++i;
        int n = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            // Digits past the sixth are counted but not added, so a long run cannot overflow
            // before it is refused. ".5" gives 5, then 500000 once scaled.
            if (n < 6) fraction = fraction * 10 + (t[i] - '0');
            ++n;
            ++i;
        }
        if (n == 0 || n > 6) return std::nullopt;
        for (; n < 6; ++n) fraction *= 10;
    }
    std::int64_t decalage_s = 0;
    if (i < t.size() && t[i] == 'Z') {
        ++i;
    } else if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        int dh, dm;
        if (!lire_chiffres(t, i + 1, 2, dh) || i + 3 >= t.size() || t[i + 3] != ':' ||
            !lire_chiffres(t, i + 4, 2, dm) || dh > 23 || dm > 59)
            return std::nullopt;
        // The offset is subtracted to reach UTC: 10:00:00+02:00 is 36000 - 7200 = 28800 seconds,
        // or 08:00.
        decalage_s = (t[i] == '+' ? 1 : -1) * (dh * 3600 + dm * 60);
        i += 6;
    } else {
        return std::nullopt;
    }
    if (i != t.size()) return std::nullopt;
    // A day that does not exist in its month (31 April) is refused.
    std::int64_t a2;
    unsigned m2, j2;
    // 29 February 2023 has the same day count as 1 March, so the way back gives another month and
    // the text is refused.
    const std::int64_t jours = jours_depuis_civil(a, static_cast<unsigned>(m), static_cast<unsigned>(j));
    civil_depuis_jours(jours, a2, m2, j2);
    if (a2 != a || m2 != static_cast<unsigned>(m) || j2 != static_cast<unsigned>(j)) return std::nullopt;
    return jours * US_PAR_JOUR + (static_cast<std::int64_t>(h) * 3600 + mi * 60 + s - decalage_s) * 1000000 + fraction;
}

}  // namespace temps

}  // namespace instance
