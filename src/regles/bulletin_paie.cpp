/*
 * Computes the amounts of a payslip in whole numbers and reads them back from a stored row. Rates
 * enter through taux_de, au_taux applies them with integer rounding, and calculer derives gross,
 * deductions and net in that order. avec_primes chains lire, taux_des_lignes and calculer to redo
 * a stored payslip with another bonus.
 */
#include "regles/bulletin_paie.h"

#include "socle/valeurs.h"

#include <QString>

namespace bulletin_paie {

namespace {

long long montant(const Json& objet, const char* cle) { return valeurs::entier_ou(valeurs::champ(objet, cle), 0); }

}  // namespace

Taux taux_de(const Json& v) {
    QString texte;
    if (v.is_number()) {
        texte = QString::number(v.get<double>(), 'f', 4);
    } else if (v.is_string()) {
        texte = QString::fromStdString(v.get<std::string>()).trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    } else {
        return -1;
    }
    bool ok = false;
    const double d = texte.toDouble(&ok);
    if (!ok || d < 0) return -1;
    // A product such as 3.06 × 100 may land a hair off 306 in floating point, so it is rounded,
    // not truncated.
    return static_cast<Taux>(valeurs::arrondi_entier(d * 100.0));
}

long long au_taux(long long montant_, Taux taux) {
    // The product of two 64-bit values fits in 128 bits, so it cannot overflow.
    const __int128 n = static_cast<__int128>(montant_) * taux;
    const __int128 d = 10000;
    __int128 q = n / d;
    __int128 r = n % d;
    // Division truncates toward zero; this turns it into a floor with a remainder from 0 to d - 1,
    // so one rounding test serves both signs.
    if (r < 0) {
        r += d;
        --q;
    }
    // At 360, an amount of 125 gives 45000: q = 4, r = 5000, an exact half, and 4 is even so it
    // stays. An amount of 375 gives 13 and a half, which goes to 14.
    if (2 * r > d || (2 * r == d && (q % 2 != 0))) ++q;
    return static_cast<long long>(q);
}

Montants calculer(long long paie, long long primes, long long indemnites, Taux taux) {
    Montants m;
    m.paie = paie;
    m.primes = primes;
    m.indemnites = indemnites;
    m.brut = paie + primes;
    m.retenues = au_taux(m.brut, taux);
    m.net = m.brut - m.retenues + indemnites;
    return m;
}

Taux taux_des_lignes(const Json& lignes, Taux defaut) {
    if (!lignes.is_array()) return defaut;
    for (const Json& l : lignes) {
        if (!l.is_object() || valeurs::champ(l, "nature") != Json("cotisation")) continue;
        // An unreadable rate does not end the search: the next contribution line is tried.
        const Taux t = taux_de(valeurs::champ(l, "taux_salarial"));
        if (t >= 0) return t;
    }
    return defaut;
}

Montants lire(const Json& fiche) {
    Montants m;
    m.brut = montant(fiche, "montant_brut");
    m.primes = montant(fiche, "primes");
    m.indemnites = montant(fiche, "indemnites");
    // Derived, not read, so gross = pay + bonuses holds whatever the row stores; deductions and
    // net are taken as stored.
    m.paie = m.brut - m.primes;
    m.retenues = montant(fiche, "retenues");
    m.net = montant(fiche, "montant_net");
    return m;
}

Montants avec_primes(const Json& fiche, long long primes, Taux defaut) {
    const Montants avant = lire(fiche);
    return calculer(avant.paie, primes, avant.indemnites, taux_des_lignes(valeurs::champ(fiche, "lignes"), defaut));
}

bool juste(const Montants& m) {
    return m.brut == m.paie + m.primes && m.net == m.brut - m.retenues + m.indemnites &&
           (m.indemnites > 0 || m.net <= m.brut);
}

}  // namespace bulletin_paie
