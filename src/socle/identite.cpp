/*
 * Builds the two identifying headers from the constants `PLATEFORME` and `VERSION`.
 */
#include "socle/identite.h"

namespace identite {

Entetes entetes() { return {{QStringLiteral("X-Client"), PLATEFORME}, {QStringLiteral("X-Client-Version"), VERSION}}; }

}  // namespace identite
