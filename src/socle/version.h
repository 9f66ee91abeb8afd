// Comparison of dotted versions, segment by segment as whole numbers: 1.10.0 is more recent
// than 1.9.0. The mobile client applies the same rule, so both agree on every minimum.
#pragma once

#include <QString>

#include <optional>

namespace version {

// Whether `version` is strictly earlier than `minimum`. An absent, empty or blank minimum never
// blocks. A missing segment counts as 0; a segment that is not a whole number (a pre-release
// tag, a leading "v", an empty piece) counts as 0. Exact at any length of digits; never fails.
bool version_inferieure(const QString& version, const std::optional<QString>& minimum);

}  // namespace version
