// A screen's header with the kit's: accepted, a screen stands on the kit.
#include "ui/fiche/fiche.h"
#include "ui/kit/widgets.h"

TEST(Arbre, cas) {}
