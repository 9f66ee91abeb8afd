// The fault switches, read and changed while the instance runs (the control addresses of the
// tests change them), and their draw.
#pragma once

#include "options.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <random>

namespace instance {

class Perturbateur {
public:
    Perturbateur(Pannes pannes, std::optional<std::uint64_t> graine);

    Pannes lire() const;
    void poser(Pannes pannes);
    // True with the probability `part` (never for 0, always for 1).
    bool tirer(double part);

private:
    mutable std::mutex verrou_;
    Pannes pannes_;
    std::mt19937_64 alea_;
};

} // namespace instance
