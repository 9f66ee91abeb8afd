// The catalogue's absence, mark and lesson series.
#include "regles/series_interne.h"

namespace series::interne {

std::vector<std::pair<QString, FonctionSerie>> series_scolaires() { return {}; }

}  // namespace series::interne
