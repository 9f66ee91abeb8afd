// The three public questions asked of an instance before any sign-in (who are you, what do you
// serve, which version of this workstation do you still accept), and the vetting of the update
// link an instance hands over. An older instance is the normal case: only the brand question
// can fail towards its caller, the two others fall back on what may safely be assumed.
#pragma once

#include "api/capacites.h"
#include "api/client.h"
#include "socle/erreurs.h"

#include <QString>

#include <optional>
#include <vector>

namespace api::instance {

// The instance's public identity, as /marque/ gives it. `nom` is never empty in a record read
// from an answer: it is the proof of an instance.
struct Marque {
    QString nom;
    QString nom_long;
    QString logo;
    QString couleur_primaire;
    QString couleur_secondaire;
    QString devise = QStringLiteral("XOF");
    QString symbole_devise = QStringLiteral("F");
    std::vector<Json> modes_paiement;  // objects with a non-empty `code`, whole, in the order served
    QString version_instance;
    // The demonstration account the instance offers to everyone (`compte_demo` of its answer:
    // an identifier and a password), empty when it declares none.
    QString demo_identifiant;
    QString demo_mot_de_passe;

    bool operator==(const Marque&) const = default;
};

// The minimum version of this client the instance requires (resolved by the server from the
// X-Client header).
struct ExigenceVersion {
    QString plateforme;
    QString libelle;
    QString min_version;
    QString url_telechargement;  // opened only through adresse_de_mise_a_jour
    QString message;

    bool operator==(const ExigenceVersion&) const = default;
};

// The address answers, but no instance does. The message is shown as it stands; the failure that
// caused it is nested in it (std::rethrow_if_nested), for the log.
class PasUneInstance : public Erreur {
public:
    using Erreur::Erreur;
};

inline const QString PAS_UNE_INSTANCE =
    QStringLiteral("Cette adresse répond, mais ce n'est pas un établissement Mirevo Ostrane.");
inline const QString AUCUN_ETABLISSEMENT = QStringLiteral("Adresse joignable, mais aucun établissement n'y répond.");
// What a passing fault of a server that is there says (a cut, 5xx, 408, 429).
inline const QString PANNE_PASSAGERE =
    QStringLiteral("L'établissement ne répond pas pour l'instant : réessayez dans un moment.");

// A server's answer that says "not now" rather than "no": 5xx, 408 and 429.
bool passagere(const ErreurApi& erreur);

// GET /marque/ without the token. PasUneInstance (the two sentences above) or HorsLigne.
Marque resoudre_marque(client::ClientApi& client);
// GET /capacites/ without the token; the capabilities of an old instance (empty
// version_instance) whenever nothing usable was read. Never fails on the network or the answer.
capacites::Capacites lire_capacites(client::ClientApi& client);
// GET /capacites/ without the token, telling a passing fault from an answer: none when nothing
// could be read now (no answer, a cut, 5xx, 408, 429, a body that does not parse), so that what
// was known stays; the capabilities of an old instance when it answers a refusal (404...) or
// something other than an object; else what it declares.
std::optional<capacites::Capacites> demander_capacites(client::ClientApi& client);
// GET /version-minimale/ without the token or query; nullopt when nothing is required or nothing
// could be read. Never fails on the network or the answer.
std::optional<ExigenceVersion> exigence_de_version(client::ClientApi& client);
// The update link to open, or "" when it must not be: https only, no user or password, on a
// publisher download domain (or a sub-domain of one) or on the instance's own host.
QString adresse_de_mise_a_jour(const QString& url, const QString& instance_url);

}  // namespace api::instance
