// The school a new base is filled with: a believable French-speaking school group of two
// schools, two school years (the last one closed), its cycles, levels, classes, subjects,
// teachers, pupils with their class of each year, families, enrolments, fees and payments,
// timetable slots, absences and marks. `--eleves N` makes a large school of the same shape.
#pragma once

#include "json.h"
#include "options.h"
#include "services.h"

namespace instance::graines {

// Seeds the base (inside the caller's transaction) and returns the profile of the
// demonstration account (what /moi/ tells of it, and the schools of its perimeter).
Json semer(Services& services, const Options& options);

// The number of pupils of the demo school when `--eleves` is not given.
inline constexpr int ELEVES_DEMO = 240;

} // namespace instance::graines
