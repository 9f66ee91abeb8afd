// The data on the server's mechanics and on a base value: allowed.
#pragma once
#include "serveur/routeur.h"
#include "socle/texte.h"
