/*
 * Keeps the fault switches, the pending refusals and the random generator under one mutex, so that
 * threads can change and consult them at once.
 */
#include "serveur/pannes.h"

namespace instance {

Perturbateur::Perturbateur(Pannes pannes, std::optional<std::uint64_t> graine)
    : pannes_(pannes),
      alea_(graine ? *graine : std::random_device{}()) {}

Pannes Perturbateur::lire() const {
    std::lock_guard<std::mutex> g(verrou_);
    return pannes_;
}

void Perturbateur::poser(Pannes pannes) {
    std::lock_guard<std::mutex> g(verrou_);
    pannes_ = pannes;
}

bool Perturbateur::tirer(double part) {
    // The two bounds answer without drawing, so they do not advance a seeded sequence.
    if (part <= 0.0) return false;
    if (part >= 1.0) return true;
    std::lock_guard<std::mutex> g(verrou_);
    return std::uniform_real_distribution<double>(0.0, 1.0)(alea_) < part;
}

void Perturbateur::refuser_l_ecriture(const std::string& ressource, int rang, const std::string& detail) {
    std::lock_guard<std::mutex> g(verrou_);
    if (rang < 1)
        refus_.erase(ressource);
    else
        refus_[ressource] = Refus{rang, detail};
}

std::optional<std::string> Perturbateur::ecriture(const std::string& ressource) {
    std::lock_guard<std::mutex> g(verrou_);
    const auto it = refus_.find(ressource);
    // With rank 2, the first write lowers the count to 1 and passes; the second reaches 0, is
    // refused and removes the entry, so the third passes.
    if (it == refus_.end() || --it->second.reste > 0) return std::nullopt;
    std::string detail = std::move(it->second.detail);
    refus_.erase(it);
    return detail;
}

}  // namespace instance
