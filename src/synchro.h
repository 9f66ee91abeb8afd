// Synchronisation: the queue replayed when the network returns, then the changes of every
// resource pulled into the mirror. This file holds what those loops rest on: the verdict on what
// the server said of one replayed write, the proof that a refused edit had in fact gone through,
// the report of one synchronisation with its sentence, the progress record of a pull, and the
// constants and parameter types of the loops.
//
// The replay policy the verdicts serve: gestures go in the order they were made and the replay
// stops at the first one that does not pass; only a definitive refusal (a 4xx saying the request
// itself is wrong) gives an operation up; what says "not now" (5xx, 408, 429, an unreadable
// answer) never does; a 401 that survived the refresh ends the sign-in; and what is already done
// (a deletion answered 404, an edit answered 409 whose content the server already carries) is
// not a refusal.
#pragma once

#include "api/client.h"
#include "attente.h"
#include "miroir.h"
#include "erreurs.h"
#include "json.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <string_view>

namespace synchro {

// ---- Verdicts ----

enum class Verdict {
    reussi,    // the server has what was sent: the operation leaves the queue as sent
    refus,     // definitive refusal: given up and kept with the refusals
    session,   // the sign-in is over: stop, the report asks for it to be renewed
    plus_tard, // the server cannot now: stop, try again at the next synchronisation
};
inline constexpr Verdict REUSSI = Verdict::reussi;
inline constexpr Verdict REFUS = Verdict::refus;
inline constexpr Verdict SESSION = Verdict::session;
inline constexpr Verdict PLUS_TARD = Verdict::plus_tard;

// "reussi", "refus", "session", "plus_tard" (never stored nor sent).
std::string_view nom(Verdict verdict);

// ---- Constants ----

// Under the API root: a resource's pull at PREFIXE_RESSOURCES + name + "/", one row at
// PREFIXE_RESSOURCES + name + "/" + id + "/".
inline const QString PREFIXE_RESSOURCES = QStringLiteral("/ressources/");
// The most pages of one resource read in one synchronisation; more keep a resume point.
inline constexpr int MAX_PAGES = 1000;
// A list of deleted identifiers this long or longer is taken as cut short: the resource is pulled
// whole at the next synchronisation.
inline constexpr int MAX_SUPPRIMES_SERVEUR = 1000;
// Body keys never compared when proving that an edit went through: the write road's stamps, the
// precondition of an edit, and identifiers.
inline const QSet<QString> HORS_COMPARAISON = {QStringLiteral("fait_le"), QStringLiteral("id"),
                                               QStringLiteral("si_inchange_depuis"), QStringLiteral("ecole"),
                                               QStringLiteral("reference_client")};

// ---- The report and the progress record ----

// What one synchronisation did: filled by the replay, then by the pull, read by the window.
struct Rapport {
    int envoyees = 0;          // accepted, or found already applied
    int abandonnees = 0;       // given up after a definitive refusal
    int restantes = 0;         // still waiting when the replay ended or stopped
    QStringList messages;      // "<label> : <server's reason>" per given-up operation
    int tirees = 0;            // rows received by the pull
    int retirees = 0;          // rows removed from the mirror by the pull
    int ressources = 0;        // resources pulled
    QStringList erreurs;       // one line per failure worth retrying
    QStringList inacheves;     // resources not pulled to their end
    bool session_a_renouveler = false;
    bool hors_ligne = false;

    // Something was sent, refused or pulled.
    bool a_travaille() const { return envoyees != 0 || abandonnees != 0 || ressources != 0; }
    // "2 envoyées · 1 refusée · 3 en attente · 0 reçue", or "" when there is nothing to say.
    QString libelle() const;
};

// The progress of a pull, at each page received.
struct Avancement {
    int rang = 0;       // position of the resource being pulled, from 1
    int total = 0;      // resources of this pull
    QString ressource;
    int lignes = 0;     // rows received so far in this synchronisation, this page included

    bool operator==(const Avancement&) const = default;
};

// True: the thread must stop now.
using Arret = std::function<bool()>;
using Progression = std::function<void(const Avancement&)>;
// The mirror rows a pull must not overwrite, asked when needed (empty function: none).
using Proteges = std::function<QSet<QString>()>;
// A fixed set as a Proteges.
Proteges fixes(QSet<QString> identifiants);

// ---- Verdicts and proofs ----

// The verdict on a server failure of a replayed operation (its method and body are read, and
// the failure's status and body). Never fails: an unknown status from 400 to 499 is REFUS,
// anything else PLUS_TARD.
Verdict issue(const attente::Operation& operation, const ErreurApi& erreur);

// Does the server's version `serveur` already carry everything in the sent body `envoye`?
// False unless both are objects and at least one key outside HORS_COMPARAISON was compared.
bool deja_applique(const Json& envoye, const Json& serveur);

// Are two JSON values the same, leniently: plainly equal (1 and 1.0, true and 1); otherwise
// different when either is a boolean; otherwise equal numbers when both read as numbers (150 and
// "150.00"); otherwise equal texts, null counting as "". Never fails.
bool meme_valeur(const Json& a, const Json& b);

// ---- Replay, pull, snapshot and one whole synchronisation ----
// Placeholders until the replay and the pulls land: each throws Erreur.

Rapport rejouer(api::client::ClientApi& client, attente::FileDattente& file, miroir::Miroir* miroir = nullptr,
                const Arret& arret = {});
Rapport tirer(api::client::ClientApi& client, miroir::Miroir& miroir, const QStringList& ressources,
              Rapport* rapport = nullptr, const Proteges& proteges = {}, const Progression& progression = {},
              long long revision = 0, const Arret& arret = {});
bool par_instantane(api::client::ClientApi& client, miroir::Miroir& miroir, const QStringList& ressources,
                    Rapport& rapport, const Proteges& proteges = {}, const Progression& progression = {},
                    const Arret& arret = {}, std::function<void()> essentiel = {});
Rapport synchroniser(api::client::ClientApi& client, attente::FileDattente& file, miroir::Miroir& miroir,
                     const QStringList& ressources, long long revision = 0, const Progression& progression = {},
                     const Arret& arret = {}, bool flux = false);

}  // namespace synchro
