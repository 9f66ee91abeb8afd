// A demo instance reached with the base types only: accepted.
#include "socle/json.h"
#include "soutien/poste_demo.h"

TEST(Arbre, cas) {}
