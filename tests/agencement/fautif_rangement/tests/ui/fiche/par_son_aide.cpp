// Its folder's helper, which includes its module's header: accepted.
#include "aide.h"

TEST(Arbre, cas) {}
