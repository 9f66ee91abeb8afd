#pragma once
// The import writer: each write of an import line goes through the single write road, to the server
// at once or into the account's queue when no answer came, and into the mirror at once (the
// server's row when it answered with one, a local row otherwise). A refusal or an answer to send
// again touches neither the queue nor the mirror; it is told to the run.

#include "regles/importation/importation_moteur.h"

#include <QString>

namespace api::client {
class ClientApi;
}
namespace attente {
class FileDattente;
}
namespace miroir {
class Miroir;
}
class ErreurApi;

namespace importation {

// The path, under the API root, of every resource address.
inline const QString PREFIXE = QStringLiteral("/ressources/");

class Ecrivain {
public:
    Ecrivain(api::client::ClientApi& client, attente::FileDattente& file, miroir::Miroir& miroir);

    // Sends one write: taken, kept for later, to send again (5xx, 408, 429) or refused with the
    // server's reason. Failures of the local stores reach the caller.
    Reponse operator()(const Ecriture& ecriture);
    // The callable `executer` expects; it refers to this writer.
    Ecrire fonction();

    // True once one write of this writer was kept for later: every later one is queued without
    // trying the network (as every write is while the client knows its link lost).
    bool hors_ligne() const { return hors_ligne_; }

private:
    api::client::ClientApi& client_;
    attente::FileDattente& file_;
    miroir::Miroir& miroir_;
    bool hors_ligne_ = false;
};

// The reason of a refusal: the body's `message` (else the failure's own), then « — » and the body's
// `champs` as « clé : valeur; clé : a b » when there are any.
QString _raison(const ErreurApi& erreur);
// Whether a status means « to send again » rather than a refusal: 5xx, 408 and 429.
bool _a_renvoyer(int statut);

}  // namespace importation
