// A core module's header and a screen's: refused, it tests the screen.
#include "socle/json.h"
#include "ui/fiche/fiche.h"

TEST(Arbre, cas) {}
