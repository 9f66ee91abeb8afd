// Beside its own header, found in its own folder first.
#include "base.h"
#include "reglages.h"
