// Exact decimals: an integer coefficient of up to 38 digits and a power of ten. Used by
// accounting amounts, the number field and the mark checks, never floating point.
#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

enum class Arrondi {
    PairLePlusProche,  // an exact half to the even digit (banker's rounding)
    DemiSuperieur,     // an exact half away from zero
    VersZero,          // truncation
};

class Decimal {
public:
    Decimal() = default;
    Decimal(long long entier) : coefficient_(entier) {}  // NOLINT: implicit on purpose

    // The numeric-string syntax of decimal arithmetic: optional sign, digits with at most one
    // point and at least one digit, optional exponent (E or e, optional sign, digits).
    // White space around is not accepted here; callers trim. nullopt when it is not a number
    // or does not fit in 38 digits.
    static std::optional<Decimal> lire(QStringView texte);
    // As `lire`, for values whose whole part holds in 38 digits and with at most 38 decimals, so
    // that they can be written in plain notation and summed: "1e3" reads, "1e40" does not.
    static std::optional<Decimal> lire_plein(QStringView texte);
    // From a binary real, through its shortest round-trip text (0.1 -> 0.1).
    static std::optional<Decimal> depuis_reel(double x);

    // Text as decimal arithmetic writes it: plain notation unless the exponent is positive
    // or the number is very small ("1.50", "-0.003", "1E+3").
    QString texte() const;
    // Plain notation with exactly `decimales` places (rounded as asked), "-" for negatives,
    // a point before the decimals. `decimales` <= 0 gives a whole number.
    QString fixe(int decimales, Arrondi mode = Arrondi::PairLePlusProche) const;

    // The value at `decimales` places (the exponent becomes -decimales).
    Decimal arrondi(int decimales, Arrondi mode = Arrondi::PairLePlusProche) const;

    bool est_zero() const { return coefficient_ == 0; }
    bool est_negatif() const { return coefficient_ < 0; }
    bool est_entier() const;
    // Digits after the point as written (trailing zeros count): 1.50 -> 2, 3 -> 0, 1E+2 -> 0.
    int decimales() const { return exposant_ < 0 ? -exposant_ : 0; }
    double vers_reel() const;
    // The whole part (truncated towards zero); nullopt when it does not fit.
    std::optional<long long> vers_entier() const;

    Decimal operator-() const;
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    Decimal& operator+=(const Decimal& b) { return *this = *this + b; }
    Decimal& operator-=(const Decimal& b) { return *this = *this - b; }
    // a / b at `decimales` places; throws std::domain_error when b is zero.
    static Decimal diviser(const Decimal& a, const Decimal& b, int decimales, Arrondi mode = Arrondi::PairLePlusProche);

    // Value comparison: 1.50 == 1.5.
    friend bool operator==(const Decimal& a, const Decimal& b) { return comparer(a, b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) { return comparer(a, b) <=> 0; }
    static int comparer(const Decimal& a, const Decimal& b);

    // Raw parts: value = coefficient x 10^exposant.
    __int128 coefficient() const { return coefficient_; }
    int exposant() const { return exposant_; }
    static Decimal depuis_parties(__int128 coefficient, int exposant);

private:
    __int128 coefficient_ = 0;
    int exposant_ = 0;
};
