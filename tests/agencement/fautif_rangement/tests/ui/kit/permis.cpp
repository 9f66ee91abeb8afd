// Another module's header, permitted.
#include "ui/fiche/fiche.h"

TEST(Arbre, cas) {}
