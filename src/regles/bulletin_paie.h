// The figures of a payslip, one rule for every kind of employee (staff, salaried teacher, teacher
// paid by the hour): the gross is the pay and the bonuses; the employee's deductions are taken on
// that gross; the net is the gross less the deductions plus the allowances, so that it never
// passes the gross without an allowance. The demo instance writes its payslips with it; the pay
// screens read them through it.
#pragma once

#include "socle/json.h"

namespace bulletin_paie {

// A rate in hundredths of a percent: 360 is 3.6 %, 306 is 3.06 %.
using Taux = long long;

// The staff's and salaried teachers' contribution, and the one of the teachers paid by the hour.
inline constexpr Taux TAUX_SALARIE = 360;
inline constexpr Taux TAUX_VACATAIRE = 306;

struct Montants {
    long long paie = 0;        // the salary, or the hours times their rate
    long long primes = 0;      // the bonuses paid with it
    long long indemnites = 0;  // allowances, paid on top and bearing no contribution
    long long brut = 0;
    long long retenues = 0;
    long long net = 0;
};

// `montant` times `taux`, to the nearest franc, a half going to the even neighbour.
long long au_taux(long long montant, Taux taux);

// The figures of a pay, its bonuses and allowances, the deductions taken at `taux` on the gross.
Montants calculer(long long paie, long long primes, long long indemnites, Taux taux);

// A rate written "3.06", 3.06 or "3,06" in hundredths of a percent; -1 when it does not read.
Taux taux_de(const Json& valeur);

// The rate of the employee's contribution a payslip's lines name (their first contribution line's
// `taux_salarial`, "3.06" or 3.6), `defaut` when none does.
Taux taux_des_lignes(const Json& lignes, Taux defaut);

// The figures a payslip row holds: `montant_brut` (the gross), `primes`, `indemnites`,
// `retenues`, `montant_net`; the pay is the gross less the bonuses. Absent or unreadable
// amounts count 0.
Montants lire(const Json& fiche);

// The same payslip with a new bonus: its pay kept, its gross, deductions (at the rate of its
// lines, `defaut` when they name none) and net computed again.
Montants avec_primes(const Json& fiche, long long primes, Taux defaut);

// Whether the figures of a row follow the rule (gross = pay + bonuses, net = gross − deductions +
// allowances, never above the gross without an allowance).
bool juste(const Montants& m);

}  // namespace bulletin_paie
