// Its folder's helper named by its path: accepted.
#include "ui/fiche/aide.h"

TEST(Arbre, cas) {}
