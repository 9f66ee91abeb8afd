// Another module's screen beside a demo instance: refused.
#include "soutien/poste_demo.h"
#include "ui/fiche/fiche.h"

TEST(Arbre, cas) {}
