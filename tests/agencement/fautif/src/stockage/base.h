// Storage that includes a screen (refused) and a base value (allowed).
#pragma once
#include "socle/texte.h"
#include "ui/kit/theme.h"
