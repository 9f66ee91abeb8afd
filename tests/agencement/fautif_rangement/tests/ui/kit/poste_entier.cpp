// The whole workstation run as a program: accepted.
#include "soutien/enfant.h"
#include "ui/fiche/fiche.h"

TEST(Arbre, cas) { soutien::programme_bureau(); }
