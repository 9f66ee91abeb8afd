// The server's mechanics reaching up into the data: refused.
#include "donnees/lignes.h"
#include "socle/texte.h"
