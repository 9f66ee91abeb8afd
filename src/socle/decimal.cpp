/*
 * Computes on a 128-bit coefficient and a power of ten, so that 0.1 is exactly 1 x 10^-1. Text
 * enters through lire, which lire_plein and depuis_reel also use. Addition and comparison first
 * bring both operands to one exponent with aligner; multiplication adds the exponents, and
 * division scales its operands to the places asked for. Reading refuses a number with too many
 * digits, whereas arithmetic rounds low digits away. On output, texte keeps the exponent as it
 * stands and fixe rounds through arrondi first.
 */
#include "socle/decimal.h"

#include <charconv>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using i128 = __int128;

// 10^38 < 2^127: at most 38 digits are kept.
constexpr int CHIFFRES_MAX = 38;

// n must not exceed 38: 10^39 no longer fits in an i128.
i128 puissance10(int n) {
    i128 p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// Zero counts as one digit, so padding loops bounded by this count keep running on a zero until
// the exponents meet.
int nombre_de_chiffres(i128 v) {
    if (v < 0) v = -v;
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

// Digits of the magnitude only; texte and fixe put the minus sign back themselves.
std::string chiffres(i128 v) {
    if (v < 0) v = -v;
    if (v == 0) return "0";
    std::string s;
    while (v > 0) {
        s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    }
    return s;
}

// q = v / 10^n rounded as asked.
i128 diviser_puissance(i128 v, int n, Arrondi mode) {
    if (n <= 0) return v;
    // An i128 stays below 1.8 x 10^38, so dividing by 10^39 or more leaves less than a half, which
    // is zero in each mode.
    if (n > CHIFFRES_MAX) return 0;
    const i128 p = puissance10(n);
    i128 q = v / p;
    const i128 r = v % p;  // same sign as v
    if (r == 0 || mode == Arrondi::VersZero) return q;
    const i128 double_reste = (r < 0 ? -r : r) * 2;
    // Compares twice the remainder with the divisor to find an exact half without fractions. 25
    // over 10 gives q = 2 and a tie: 2 is even and stays, but DemiSuperieur gives 3. 35 over 10
    // gives 4 either way.
    const bool monter = double_reste > p || (double_reste == p && (mode == Arrondi::DemiSuperieur || (q % 2 != 0)));
    // The direction comes from v because q may be 0 and have no sign: -7 over 10 goes from 0 to
    // -1.
    if (monter) q += v < 0 ? -1 : 1;
    return q;
}

// Brings both to the smaller exponent when it fits; otherwise rounds the finer one.
void aligner(i128& ca, int& ea, i128& cb, int& eb) {
    // Only one of the two loops does any work. For 1.5 and 0.25, the pair (15, -1) becomes (150,
    // -2) beside (25, -2).
    while (ea > eb) {
        if (nombre_de_chiffres(ca) >= CHIFFRES_MAX) {
            cb = diviser_puissance(cb, ea - eb, Arrondi::PairLePlusProche);
            eb = ea;
            return;
        }
        ca *= 10;
        --ea;
    }
    while (eb > ea) {
        if (nombre_de_chiffres(cb) >= CHIFFRES_MAX) {
            ca = diviser_puissance(ca, eb - ea, Arrondi::PairLePlusProche);
            ea = eb;
            return;
        }
        cb *= 10;
        --eb;
    }
}

}  // namespace

// Stores the pair as given, without reducing it: (150, -2) and (15, -1) compare equal but are
// written 1.50 and 1.5.
Decimal Decimal::depuis_parties(i128 coefficient, int exposant) {
    Decimal d;
    d.coefficient_ = coefficient;
    d.exposant_ = exposant;
    return d;
}

std::optional<Decimal> Decimal::lire_plein(QStringView texte) {
    const auto d = lire(texte);
    if (!d || d->coefficient_ == 0) return d;
    if (d->exposant_ < -CHIFFRES_MAX) return std::nullopt;
    // Each positive power adds a zero to the plain form: 1e37 needs 38 digits and passes, 1e38
    // needs 39 and is refused.
    if (d->exposant_ > 0 && nombre_de_chiffres(d->coefficient_) + d->exposant_ > CHIFFRES_MAX) return std::nullopt;
    return d;
}

std::optional<Decimal> Decimal::lire(QStringView texte) {
    qsizetype i = 0;
    const qsizetype n = texte.size();
    bool negatif = false;
    if (i < n && (texte[i] == QLatin1Char('+') || texte[i] == QLatin1Char('-'))) {
        negatif = texte[i] == QLatin1Char('-');
        ++i;
    }
    i128 coef = 0;
    int chiffres_vus = 0;
    int significatifs = 0;
    int apres_point = 0;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = texte[i];
        if (c == QLatin1Char('.')) {
            if (point) return std::nullopt;
            point = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        ++chiffres_vus;
        if (point) ++apres_point;
        // Leading zeros are free, but zeros after the first other digit count, since they enlarge
        // the coefficient.
        if (significatifs > 0 || c != QLatin1Char('0')) ++significatifs;
        if (significatifs > CHIFFRES_MAX) return std::nullopt;
        coef = coef * 10 + (c.unicode() - '0');
    }
    if (chiffres_vus == 0) return std::nullopt;
    long long exposant = 0;
    if (i < n && (texte[i] == QLatin1Char('e') || texte[i] == QLatin1Char('E'))) {
        ++i;
        bool exp_negatif = false;
        if (i < n && (texte[i] == QLatin1Char('+') || texte[i] == QLatin1Char('-'))) {
            exp_negatif = texte[i] == QLatin1Char('-');
            ++i;
        }
        int exp_chiffres = 0;
        for (; i < n && texte[i] >= QLatin1Char('0') && texte[i] <= QLatin1Char('9'); ++i) {
            exposant = exposant * 10 + (texte[i].unicode() - '0');
            // Tested inside the loop so that a long run of exponent digits cannot overflow the
            // accumulator.
            if (exposant > 100000) return std::nullopt;
            ++exp_chiffres;
        }
        if (exp_chiffres == 0) return std::nullopt;
        if (exp_negatif) exposant = -exposant;
    }
    // Both digit loops stop at the first character they do not know; anything left over, a blank
    // included, refuses the whole text.
    if (i != n) return std::nullopt;
    // Digits after the point were taken into the coefficient, so the exponent pays for them:
    // 1.50e3 is 150 with exponent 3 - 2 = 1.
    exposant -= apres_point;
    if (exposant > 1000 || exposant < -1000) return std::nullopt;
    return depuis_parties(negatif ? -coef : coef, static_cast<int>(exposant));
}

std::optional<Decimal> Decimal::depuis_reel(double x) {
    char tampon[64];
    auto r = std::to_chars(tampon, tampon + sizeof tampon, x);
    // Infinities and NaN are written as letters without error here; lire then refuses them for
    // having no digits.
    if (r.ec != std::errc()) return std::nullopt;
    return lire(QString::fromLatin1(tampon, static_cast<qsizetype>(r.ptr - tampon)));
}

QString Decimal::texte() const {
    const std::string c = chiffres(coefficient_);
    // The power of ten of the first digit. 123 with exponent 2 gives 4, hence 1.23E+4; 150 with
    // exponent -2 gives 0, hence 1.50.
    const int ajuste = exposant_ + static_cast<int>(c.size()) - 1;
    std::string s;
    if (exposant_ <= 0 && ajuste >= -6) {
        if (exposant_ == 0) {
            s = c;
        } else {
            const int places = -exposant_;
            if (static_cast<int>(c.size()) > places) {
                s = c.substr(0, c.size() - static_cast<size_t>(places)) + "." +
                    c.substr(c.size() - static_cast<size_t>(places));
            } else {
                s = "0." + std::string(static_cast<size_t>(places) - c.size(), '0') + c;
            }
        }
    } else {
        s = c.substr(0, 1);
        if (c.size() > 1) s += "." + c.substr(1);
        s += "E";
        s += ajuste >= 0 ? "+" : "-";
        s += std::to_string(ajuste >= 0 ? ajuste : -ajuste);
    }
    if (coefficient_ < 0) s.insert(s.begin(), '-');
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

Decimal Decimal::arrondi(int decimales, Arrondi mode) const {
    const int cible = -decimales;
    if (exposant_ >= cible) {
        i128 c = coefficient_;
        int e = exposant_;
        while (e > cible && nombre_de_chiffres(c) < CHIFFRES_MAX) {
            c *= 10;
            --e;
        }
        return depuis_parties(c, e);
    }
    // Here digits must go: 1.25 at one place divides 125 by 10^1 and keeps 12 with exponent -1,
    // that is 1.2 under the default mode.
    return depuis_parties(diviser_puissance(coefficient_, cible - exposant_, mode), cible);
}

QString Decimal::fixe(int decimales, Arrondi mode) const {
    const int places = decimales < 0 ? 0 : decimales;
    const Decimal r = arrondi(places, mode);
    std::string c = chiffres(r.coefficient_);
    const int e = r.exposant_;
    std::string s;
    if (e >= 0) {
        // Padding in arrondi stops at 38 digits: 1E+40 at two places comes back as 10^37 with
        // exponent 3, and the zeros still due are written as text.
        s = c + std::string(static_cast<size_t>(e), '0');
        if (places > 0) s += "." + std::string(static_cast<size_t>(places), '0');
    } else {
        const int p = -e;
        // Pads so that at least one digit stands before the point: 5 with two places becomes 005,
        // then 0.05.
        if (static_cast<int>(c.size()) <= p) c = std::string(static_cast<size_t>(p) - c.size() + 1, '0') + c;
        s = c.substr(0, c.size() - static_cast<size_t>(p)) + "." + c.substr(c.size() - static_cast<size_t>(p));
    }
    // The sign is that of the rounded value, so -0.001 at two places is written 0.00 without a
    // minus.
    if (r.coefficient_ < 0) s.insert(s.begin(), '-');
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

bool Decimal::est_entier() const {
    if (exposant_ >= 0 || coefficient_ == 0) return true;
    // A nonzero coefficient is smaller than 10^39, so it cannot be a multiple of it, and
    // puissance10 could not hold that power.
    if (-exposant_ > CHIFFRES_MAX) return false;
    return coefficient_ % puissance10(-exposant_) == 0;
}

// Going through text rounds once, to the nearest double; scaling a converted coefficient by a
// power of ten could round several times.
double Decimal::vers_reel() const {
    const QByteArray s = texte().toLatin1();
    double d = 0;
    std::from_chars(s.data(), s.data() + s.size(), d);
    return d;
}

std::optional<long long> Decimal::vers_entier() const {
    i128 v = coefficient_;
    if (exposant_ < 0) {
        v = diviser_puissance(v, -exposant_, Arrondi::VersZero);
    } else {
        for (int i = 0; i < exposant_; ++i) {
            // One more zero would make 20 digits, beyond a long long; a 19-digit value needing no
            // more zeros goes on to the range test.
            if (nombre_de_chiffres(v) >= 19) return std::nullopt;
            v *= 10;
        }
    }
    if (v > static_cast<i128>(std::numeric_limits<long long>::max()) ||
        v < static_cast<i128>(std::numeric_limits<long long>::min())) {
        return std::nullopt;
    }
    return static_cast<long long>(v);
}

Decimal Decimal::operator-() const { return depuis_parties(-coefficient_, exposant_); }

Decimal operator+(const Decimal& a, const Decimal& b) {
    i128 ca = a.coefficient_, cb = b.coefficient_;
    int ea = a.exposant_, eb = b.exposant_;
    aligner(ca, ea, cb, eb);
    i128 somme = 0;
    // Two values of 38 digits can overflow: give up their last digit rather than wrap.
    while (__builtin_add_overflow(ca, cb, &somme)) {
        ca = diviser_puissance(ca, 1, Arrondi::PairLePlusProche);
        cb = diviser_puissance(cb, 1, Arrondi::PairLePlusProche);
        ++ea;
    }
    return Decimal::depuis_parties(somme, ea);
}

Decimal operator-(const Decimal& a, const Decimal& b) { return a + (-b); }

Decimal operator*(const Decimal& a, const Decimal& b) {
    i128 ca = a.coefficient_, cb = b.coefficient_;
    int e = a.exposant_ + b.exposant_;
    // Keep the product within 38 digits by dropping the least significant digits first.
    while (nombre_de_chiffres(ca) + nombre_de_chiffres(cb) > CHIFFRES_MAX + 1) {
        // Shortening the longer factor costs the least relative precision; e rises with each digit
        // dropped to keep the magnitude.
        if (nombre_de_chiffres(ca) >= nombre_de_chiffres(cb))
            ca = diviser_puissance(ca, 1, Arrondi::PairLePlusProche);
        else
            cb = diviser_puissance(cb, 1, Arrondi::PairLePlusProche);
        ++e;
    }
    return Decimal::depuis_parties(ca * cb, e);
}

Decimal Decimal::diviser(const Decimal& a, const Decimal& b, int decimales, Arrondi mode) {
    if (b.coefficient_ == 0) throw std::domain_error("division par zéro");
    // a/b = (ca/cb) * 10^(ea-eb); we want q = round(a/b * 10^decimales).
    i128 num = a.coefficient_;
    i128 den = b.coefficient_;
    int decalage = a.exposant_ - b.exposant_ + decimales + 1;  // one guard digit
    while (decalage > 0 && nombre_de_chiffres(num) < CHIFFRES_MAX) {
        num *= 10;
        --decalage;
    }
    while (decalage < 0) {
        den *= 10;
        ++decalage;
        if (nombre_de_chiffres(den) >= CHIFFRES_MAX) break;
    }
    i128 q = num / den;
    const i128 r = num % den;
    for (; decalage > 0; --decalage) q *= 10;
    // Round the guard digit, with the remainder as a sticky bit.
    i128 dernier = q % 10;
    q /= 10;
    if (dernier < 0) dernier = -dernier;
    const bool negatif = (a.coefficient_ < 0) != (b.coefficient_ < 0);
    bool monter = false;
    if (mode != Arrondi::VersZero) {
        // A guard digit of 5 is an exact half only when nothing remains: 1/2 at zero places is a
        // tie, while 5/9 leaves a remainder and rounds up to 1.
        if (dernier > 5 || (dernier == 5 && r != 0))
            monter = true;
        else if (dernier == 5)
            monter = mode == Arrondi::DemiSuperieur || (q % 2 != 0);
    }
    // q may already be 0, so the sign comes from the operands: -2/3 at zero places has guard digit
    // 6 and goes from 0 to -1.
    if (monter) q += negatif ? -1 : 1;
    return depuis_parties(q, -decimales);
}

int Decimal::comparer(const Decimal& a, const Decimal& b) {
    i128 ca = a.coefficient_, cb = b.coefficient_;
    int ea = a.exposant_, eb = b.exposant_;
    // Opposite signs or a zero are settled by sign alone, without scaling, so 0 equals 0E+5. Past
    // this point both are nonzero with the same sign.
    if ((ca < 0) != (cb < 0) || ca == 0 || cb == 0) {
        const int sa = ca > 0 ? 1 : (ca < 0 ? -1 : 0);
        const int sb = cb > 0 ? 1 : (cb < 0 ? -1 : 0);
        return sa == sb ? 0 : (sa < sb ? -1 : 1);
    }
    aligner(ca, ea, cb, eb);
    return ca == cb ? 0 : (ca < cb ? -1 : 1);
}
