// A helper of the records' tests that includes only the base types.
#pragma once

#include "socle/json.h"
