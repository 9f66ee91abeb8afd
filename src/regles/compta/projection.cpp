#include "regles/compta/projection.h"

#include <algorithm>
#include <limits>

namespace projection {

namespace {

using i128 = __int128;

// Bases come from the server and may be anything: the figures are computed on 128 bits and
// held at the ends of the 64-bit range rather than wrapped.
long long borne(i128 v) {
    constexpr i128 haut = std::numeric_limits<long long>::max();
    constexpr i128 bas = std::numeric_limits<long long>::min();
    return static_cast<long long>(std::clamp(v, bas, haut));
}

// a / b to the nearest whole number, an exact half to the even one; b > 0.
i128 diviser_au_pair(i128 a, i128 b) {
    i128 q = a / b;
    const i128 r = a % b;  // same sign as a
    const i128 double_reste = (r < 0 ? -r : r) * 2;
    if (double_reste > b || (double_reste == b && q % 2 != 0)) q += a < 0 ? -1 : 1;
    return q;
}

}  // namespace

Simulation simuler(const Projection& p, long long eleves) {
    const i128 n = std::max(0LL, eleves);
    const i128 gain = n * p.produit_par_eleve;
    // A capacity or a month count of 0 or less would open a negative number of classes (a cost
    // turned into a gain) or give a monthly figure of the wrong sign.
    const i128 capacite = p.capacite_moyenne > 0 ? p.capacite_moyenne : 1;
    const i128 au_dela = std::max<i128>(0, n - p.places_libres);
    const i128 classes = (au_dela + capacite - 1) / capacite;
    const i128 cout = classes * p.cout_classe;
    const i128 supplement = gain - cout;
    const i128 resultat = p.resultat + supplement;
    const i128 mois = p.mois > 0 ? p.mois : 12;
    Simulation s;
    s.eleves = borne(n);
    s.gain = borne(gain);
    s.classes = borne(classes);
    s.cout = borne(cout);
    s.supplement = borne(supplement);
    s.resultat = borne(resultat);
    s.mensuel = borne(diviser_au_pair(resultat, mois));
    return s;
}

std::optional<long long> eleves_pour(const Projection& p, long long objectif) {
    if (objectif <= 0) return 0;
    if (p.produit_par_eleve <= 0) return std::nullopt;
    for (long long n = 1; n <= PLAFOND_ELEVES; ++n)
        if (simuler(p, n).supplement >= objectif) return n;
    return std::nullopt;
}

}  // namespace projection
