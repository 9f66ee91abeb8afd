/*
 * Calls the registration functions of four page modules in turn; a further module needs its
 * include and its call here.
 */
#include "ui/cadre/inscriptions.h"

#include "ui/enseignant/conseil.h"
#include "ui/enseignant/creneau.h"
#include "ui/etablissement/saisie_ecriture.h"
#include "ui/import/page_import.h"

namespace inscriptions {

void inscrire_les_pages() {
    conseil::inscrire();
    emploi_souple::inscrire();
    saisie_ecriture::inscrire();
    page_import::inscrire();
}

}  // namespace inscriptions
