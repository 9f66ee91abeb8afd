// The school's brand kept with the configuration (name, long name, logo address, colours,
// currency), so that a restart shows it from the first frame, before any network answer, and
// offline all the same. Refreshed at each online start. Another component's member of the
// configuration file, under CLE; the demonstration account and the version are not kept.
#pragma once

#include "api/instance.h"
#include "socle/json.h"
#include "stockage/config.h"

#include <optional>

namespace marque_retenue {

inline constexpr const char* CLE = "marque_connue";

// The kept form of a brand.
Json vers_json(const api::instance::Marque& marque);
// The brand kept in `configuration`; none when nothing usable is kept (no object, or no name).
std::optional<api::instance::Marque> depuis(const config::Configuration& configuration);

}  // namespace marque_retenue
