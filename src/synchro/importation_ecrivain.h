#pragma once
// The import writer: each write of an import line goes through the single write road, to the server
// at once or into the account's queue when no answer came, and into the mirror at once (the
// server's row when it answered with one, a local row otherwise). A refusal or an answer to send
// again touches neither the queue nor the mirror; it is told to the run.

#include "api/envoi.h"
#include "regles/importation/importation_moteur.h"

#include <QString>

#include <vector>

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

// The lines of a run whose rows go into the mirror in one transaction (`Ecrivain::par_lots`).
inline constexpr int LIGNES_PAR_LOT = 50;

// The path, under the API root, of every resource address.
inline const QString PREFIXE = QStringLiteral("/ressources/");

class Ecrivain {
public:
    Ecrivain(api::client::ClientApi& client, attente::FileDattente& file, miroir::Miroir& miroir);
    // Writes what waits (`terminer`); a failure of the local stores is not raised here.
    ~Ecrivain();
    Ecrivain(const Ecrivain&) = delete;
    Ecrivain& operator=(const Ecrivain&) = delete;

    // Sends one write: taken, kept for later, to send again (5xx, 408, 429) or refused with the
    // server's reason. Failures of the local stores reach the caller.
    Reponse operator()(const Ecriture& ecriture);
    // The callable `executer` expects; it refers to this writer.
    Ecrire fonction();

    // True once one write of this writer was kept for later: every later one is queued without
    // trying the network (as every write is while the client knows its link lost).
    bool hors_ligne() const { return hors_ligne_; }

    // From now on the rows of the creations the server takes go into the mirror `n` at a time,
    // in one transaction, and their writes leave the queue together just after (0: each at once).
    // Until then each such write waits in the queue as one gone without an answer, which the
    // replay after a cut sends again and the server answers as it did. Any other write, and
    // `terminer`, first writes what waits.
    void par_lots(int n);
    // Writes the rows that wait into the mirror, then takes their writes out of the queue.
    // Failures of the local stores reach the caller (the writes stay queued).
    void terminer();

private:
    struct EnSuspens {
        QString ressource;
        Json ligne;
        api::envoi::Retrait retrait;
    };
    api::client::ClientApi& client_;
    attente::FileDattente& file_;
    miroir::Miroir& miroir_;
    bool hors_ligne_ = false;
    int lot_ = 0;
    std::vector<EnSuspens> en_suspens_;
};

// The reason of a refusal: the body's `message` (else the failure's own), then « — » and the body's
// `champs` as « clé : valeur; clé : a b » when there are any.
QString _raison(const ErreurApi& erreur);
// Whether a status means « to send again » rather than a refusal: 5xx, 408 and 429.
bool _a_renvoyer(int statut);

}  // namespace importation
