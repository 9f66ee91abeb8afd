// The instance over HTTP: accepted.
#include "socle/json.h"
#include "soutien/instance_demo.h"

TEST(Arbre, cas) {}
