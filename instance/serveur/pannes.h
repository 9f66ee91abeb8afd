// The fault switches, read and changed while the instance runs (the control addresses of the
// tests change them), and their draw.
#pragma once

#include "serveur/options.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>

namespace instance {

class Perturbateur {
public:
    Perturbateur(Pannes pannes, std::optional<std::uint64_t> graine);

    Pannes lire() const;
    void poser(Pannes pannes);
    // True with the probability `part` (never for 0, always for 1).
    bool tirer(double part);

    // From now on the `rang`-th write (creation, change or deletion) of `ressource` is refused
    // with 400 and `detail`; a later call for the same resource replaces the earlier one, a rank
    // below 1 takes it away.
    void refuser_l_ecriture(const std::string& ressource, int rang, const std::string& detail);
    // Counts one write of `ressource`: the detail of its refusal when it is the one to refuse.
    std::optional<std::string> ecriture(const std::string& ressource);

private:
    mutable std::mutex verrou_;
    Pannes pannes_;
    struct Refus {
        int reste = 0;
        std::string detail;
    };
    std::map<std::string, Refus> refus_;
    std::mt19937_64 alea_;
};

}  // namespace instance
