// What the schema takes from the resource table: the table itself, and the fields of school and
// school year it adds to every resource.
#pragma once

#include "donnees/schema.h"

#include <vector>

namespace instance::interne {

// The resources, in the order of the workstation's catalogue, then the vocabularies of the
// university screens that only forms refer to.
std::vector<Ressource> table();

// Every row of a resource of one school carries its school, and every row of a resource of one
// year its school year: both are references the instance checks like any other.
void completer(Ressource& r);

}  // namespace instance::interne
