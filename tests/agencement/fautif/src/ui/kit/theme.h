// A screen that includes storage: allowed.
#pragma once
#include "stockage/base.h"
