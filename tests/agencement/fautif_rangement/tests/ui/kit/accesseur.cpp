// Another module's accessor: refused.
#include "soutien/acces/fiche.h"

TEST(Arbre, cas) {}
