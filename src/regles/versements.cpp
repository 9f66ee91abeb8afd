/*
 * Splits a net amount into instalments and spreads a payment over the amounts due.
 */
#include "regles/versements.h"

#include <algorithm>

namespace versements {

std::vector<long long> mensualites(long long scolarite, long long remise, std::size_t n) {
    if (n == 0) return {};
    // The discount is held between 0 and the fee, so the net cannot be negative.
    const long long net = std::max(0LL, scolarite) - std::clamp(remise, 0LL, std::max(0LL, scolarite));
    const long long parts = static_cast<long long>(n);
    std::vector<long long> montants(n, net / parts);
    // The last instalment takes the remainder so that the sum stays exact: 100 in 3 gives 33, 33,
    // 34.
    montants.back() += net % parts;
    return montants;
}

std::vector<long long> restes(const std::vector<long long>& dus, const std::vector<long long>& nommes, long long paye) {
    std::vector<long long> r(dus.size(), 0);
    long long pris = 0;
    for (std::size_t k = 0; k < dus.size(); ++k) {
        const long long du = std::max(0LL, dus[k]);
        // A named payment above its due is capped, and the excess goes to the shared part. With
        // dues 50 and 50, named 70 and 0, paid 70, 20 is left over and the result is 0 and 30.
        const long long verse = std::clamp(k < nommes.size() ? nommes[k] : 0LL, 0LL, du);
        r[k] = du - verse;
        pris += verse;
    }
    long long libre = paye - pris;
    for (long long& reste : r) {
        // Also stops on a negative amount, which would otherwise raise what remains due.
        if (libre <= 0) break;
        const long long part = std::min(reste, libre);
        reste -= part;
        libre -= part;
    }
    return r;
}

}  // namespace versements
