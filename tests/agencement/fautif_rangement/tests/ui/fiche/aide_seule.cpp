// A helper without tests: not judged.
#include "socle/json.h"
