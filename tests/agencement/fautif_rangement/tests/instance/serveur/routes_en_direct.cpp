// Another folder of the instance, without the program: refused.
#include "routes/eleves.h"

TEST(Arbre, cas) {}
