// A helper of the records' tests.
#pragma once

#include "ui/fiche/fiche.h"
