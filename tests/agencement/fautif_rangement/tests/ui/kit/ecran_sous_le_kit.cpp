// The kit's header and a screen's: refused, it tests the screen.
#include "ui/fiche/fiche.h"
#include "ui/kit/widgets.h"

TEST(Arbre, cas) {}
