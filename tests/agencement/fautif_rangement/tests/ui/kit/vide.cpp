// Nothing of the sources: refused.
#include "soutien/soutien.h"

TEST(Arbre, cas) {}
