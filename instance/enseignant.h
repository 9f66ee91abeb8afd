// The demonstration teacher and the teacher's views: the teacher of the first school that the
// second demonstration account signs in as (his weekly slots from Monday to Saturday, his classes
// of last year too), and the dated lesson changes of his week, written again relative to the
// instance's clock at each start and each move of the test clock.
#pragma once

#include "json.h"
#include "options.h"
#include "services.h"

#include <vector>

namespace instance::enseignant {

// Seeds the teacher's account and what makes his week (inside the caller's transaction, after the
// school is seeded); `profil_demo` is the first demonstration account's profile, whose first
// school is the teacher's. Returns the profile /moi/ tells of the teacher.
Json semer(Services& services, const Options& options, const Json& profil_demo);

// Writes the teacher's dated lesson changes again around today on the instance's clock: this
// week a cancelled lesson, a replacement and an added lesson, and a make-up lesson on Sunday.
// Nothing when the base holds no demonstration teacher.
void dater(Services& services);

} // namespace instance::enseignant
