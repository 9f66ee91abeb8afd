/*
 * Takes the school from the client and both filters from the screen as typed; only the filter test
 * trims the term.
 */
#include "perimetre.h"

#include "api/client.h"

namespace perimetre {

bool Demande::filtree() const { return !classe.isEmpty() || recherche.trimmed().size() >= MIN_RECHERCHE; }

Demande demande(const api::client::ClientApi& client, const QString& recherche, const QString& classe) {
    Demande d;
    d.ecole = client.ecole;
    d.recherche = recherche;
    d.classe = classe;
    return d;
}

}  // namespace perimetre
