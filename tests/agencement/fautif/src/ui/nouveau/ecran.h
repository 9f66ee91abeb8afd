// A folder that has no place among the layers: refused.
#pragma once
#include "socle/texte.h"
