// Return and the keypad's Enter on a focused push button press it, as Space does, on every screen
// and page of the workstation: one filter over the whole application, put in place once.
#pragma once

namespace touche_entree {

// Installs the filter on the running application (once; later calls do nothing). Return or Enter
// without a modifier (the keypad's own excepted) on a focused, enabled push or tool button is the
// button's before any shortcut, and presses it.
void presser_les_boutons();

}  // namespace touche_entree
