// A base value that reaches up into storage: refused.
#pragma once
#include "stockage/base.h"
#include "socle/texte.h"
#include <string>
