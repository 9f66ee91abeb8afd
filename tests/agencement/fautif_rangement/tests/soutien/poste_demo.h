// A workstation over a demo instance.
#pragma once

#include "instance_demo.h"
