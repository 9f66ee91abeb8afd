// Its module's header: accepted.
#include "ui/fiche/fiche.h"

TEST(Arbre, cas) {}
