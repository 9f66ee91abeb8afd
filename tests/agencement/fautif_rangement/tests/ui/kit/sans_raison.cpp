// Another module's header, permitted without a reason.
#include "ui/fiche/fiche.h"

TEST(Arbre, cas) {}
