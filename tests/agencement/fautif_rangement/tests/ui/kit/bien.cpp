// Its module's header: accepted.
#include "ui/kit/widgets.h"

TEST(Arbre, cas) {}
