// Another module's header: refused.
#include "socle/json.h"
#include "ui/fiche/fiche.h"

TEST(Arbre, cas) {}
