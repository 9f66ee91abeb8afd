// Its module's header: accepted.
#include "serveur/routeur.h"

TEST(Arbre, cas) {}
