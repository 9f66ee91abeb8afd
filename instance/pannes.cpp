/*
 * Keeps the fault settings and the random generator behind one mutex, so that threads can read and
 * draw while another one replaces the settings.
 */
#include "pannes.h"

namespace instance {

Perturbateur::Perturbateur(Pannes pannes, std::optional<std::uint64_t> graine)
    : pannes_(pannes), alea_(graine ? *graine : std::random_device{}()) {}

Pannes Perturbateur::lire() const {
    std::lock_guard<std::mutex> g(verrou_);
    return pannes_;
}

void Perturbateur::poser(Pannes pannes) {
    std::lock_guard<std::mutex> g(verrou_);
    pannes_ = pannes;
}

bool Perturbateur::tirer(double part) {
    // Both ends are settled without a draw, so they do not advance the generator and leave a
    // seeded sequence as it was.
    if (part <= 0.0)
        return false;
    if (part >= 1.0)
        return true;
    std::lock_guard<std::mutex> g(verrou_);
    return std::uniform_real_distribution<double>(0.0, 1.0)(alea_) < part;
}

} // namespace instance
