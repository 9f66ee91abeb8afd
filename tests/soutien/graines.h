// The seeds of a seeded walk: those MIREVO_GRAINES names (« 7 8 9 », for a longer run or the
// replay of a failing seed), else the label's own.
#pragma once

#include <cstdlib>
#include <sstream>
#include <vector>

namespace soutien {

inline std::vector<unsigned> graines_ou(std::vector<unsigned> celles_du_label) {
    std::vector<unsigned> r;
    if (const char* g = std::getenv("MIREVO_GRAINES"); g && *g) {
        std::istringstream lu(g);
        for (unsigned x; lu >> x;) r.push_back(x);
    }
    return r.empty() ? celles_du_label : r;
}

}  // namespace soutien
