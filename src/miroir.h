// The mirror of the school in the local base.
#pragma once

#include <functional>

namespace miroir {

// Installs, for the whole process, the breathing callback that long reads call so that the
// window can repaint; an empty function switches breathing off. Never fails.
void poser_la_respiration(std::function<void()> fonction);

// Calls the breathing callback, when one is installed.
void respirer();

}  // namespace miroir
