// The catalogue's money, pupil and enrolment series.
#include "regles/series_interne.h"

namespace series::interne {

std::vector<std::pair<QString, FonctionSerie>> series_du_bureau() { return {}; }

}  // namespace series::interne
