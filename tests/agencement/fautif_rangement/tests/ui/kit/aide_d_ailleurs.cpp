// Another folder's helper: refused.
#include "ui/fiche/banc.h"

TEST(Arbre, cas) {}
