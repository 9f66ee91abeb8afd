/*
 * Reads a date by its length and by the characters at fixed positions, which pick one form before
 * any digit is parsed. Calendar forms go straight to QDate; week forms go through date_de_semaine,
 * which counts days from 4 January. Failure at either stage comes out as an invalid QDate.
 */
#include "socle/dates_iso.h"

namespace dates_iso {

namespace {

// Exactly `n` ASCII digits from `debut`, or -1.
int chiffres(const QString& t, qsizetype debut, qsizetype n) {
    if (debut < 0 || debut + n > t.size()) return -1;
    int v = 0;
    for (qsizetype i = debut; i < debut + n; ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// Week `semaine`, day `jour` (Monday 1) of the ISO year `annee`: week 1 holds 4 January.
QDate date_de_semaine(int annee, int semaine, int jour) {
    if (semaine < 1 || semaine > 53 || jour < 1 || jour > 7) return {};
    const QDate quatre(annee, 1, 4);
    // Steps back to the Monday of week 1, then forward. For 2026-W53-4, 4 January is a Sunday: 1 -
    // 7 + 364 + 3 = 361 days later is 31 December 2026.
    const QDate d = quatre.addDays(1 - quatre.dayOfWeek() + 7 * (semaine - 1) + (jour - 1));
    int annee_iso = 0;
    if (d.weekNumber(&annee_iso) != semaine || annee_iso != annee) return {};  // week 53 of a 52-week year
    return d;
}

}  // namespace

QDate lire(const QString& t) {
    const auto civile = [](int a, int m, int j) { return a < 0 || m < 0 || j < 0 ? QDate() : QDate(a, m, j); };
    if (t.size() == 10 && t[4] == u'-' && t[7] == u'-')
        return civile(chiffres(t, 0, 4), chiffres(t, 5, 2), chiffres(t, 8, 2));
    // Week dates such as 2026W534 also have eight characters, so the W must be ruled out here.
    if (t.size() == 8 && t[4] != u'W') return civile(chiffres(t, 0, 4), chiffres(t, 4, 2), chiffres(t, 6, 2));
    if (t.size() == 10 && t[4] == u'-' && t[5] == u'W' && t[8] == u'-') {
        const int a = chiffres(t, 0, 4), s = chiffres(t, 6, 2), j = chiffres(t, 9, 1);
        return a < 0 || s < 0 || j < 0 ? QDate() : date_de_semaine(a, s, j);
    }
    if (t.size() == 8 && t[4] == u'W') {
        const int a = chiffres(t, 0, 4), s = chiffres(t, 5, 2), j = chiffres(t, 7, 1);
        return a < 0 || s < 0 || j < 0 ? QDate() : date_de_semaine(a, s, j);
    }
    return {};
}

}  // namespace dates_iso
