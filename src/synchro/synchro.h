// Synchronisation: the queue replayed when the network returns (`rejouer`, with the repair of
// the mirror after a definitive refusal), then the changes of every resource pulled into the
// mirror page by page (`tirer`). Beside them: the verdict on what the server said of one
// replayed write, the proof that a refused edit had in fact gone through, the report of one
// synchronisation with its sentence, the progress record of a pull, and the constants and
// parameter types of the loops.
//
// The replay policy the verdicts serve: gestures go in the order they were made and the replay
// stops at the first one that does not pass; only a definitive refusal (a 4xx saying the request
// itself is wrong) gives an operation up; what says "not now" (5xx, 408, 429, an unreadable
// answer) never does; a 401 that survived the refresh ends the sign-in; and what is already done
// (a deletion answered 404, an edit answered 409 whose content the server already carries) is
// not a refusal.
#pragma once

#include "api/client.h"
#include "socle/erreurs.h"
#include "socle/json.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"

#include <QLoggingCategory>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <string_view>

namespace api::client {
class ClientApi;
}
namespace miroir {
class Miroir;
}

namespace synchro {

// The component's logger, "mirevo_bureau.synchro".
const QLoggingCategory& journal();

// ---- Verdicts ----

enum class Verdict {
    reussi,     // the server has what was sent: the operation leaves the queue as sent
    refus,      // definitive refusal: given up and kept with the refusals
    session,    // the sign-in is over: stop, the report asks for it to be renewed
    plus_tard,  // the server cannot now: stop, try again at the next synchronisation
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
    int envoyees = 0;       // accepted, or found already applied
    int abandonnees = 0;    // given up after a definitive refusal
    int restantes = 0;      // still waiting when the replay ended or stopped
    QStringList messages;   // "<label> : <server's reason>" per given-up operation
    int tirees = 0;         // rows received by the pull
    int retirees = 0;       // rows removed from the mirror by the pull
    int ressources = 0;     // resources pulled
    QStringList erreurs;    // one line per failure worth retrying
    QStringList inacheves;  // resources not pulled to their end
    bool session_a_renouveler = false;
    bool hors_ligne = false;

    // Something was sent, refused or pulled.
    bool a_travaille() const { return envoyees != 0 || abandonnees != 0 || ressources != 0; }
    // "2 envoyées · 1 refusée · 3 en attente · 0 reçue", or "" when there is nothing to say.
    QString libelle() const;
};

// The progress of a pull, at each page received.
struct Avancement {
    int rang = 0;   // position of the resource being pulled, from 1
    int total = 0;  // resources of this pull
    QString ressource;
    int lignes = 0;  // rows received so far in this synchronisation, this page included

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

// ---- Replay of the queue ----

// Sends the account's waiting writes in their order, as far as the network and the server allow:
// an accepted write (or one found already applied) leaves the queue and its answer becomes the
// mirror row; a definitive refusal repairs the mirror row and moves the write to the refusals;
// the first write that must wait (no answer, ended sign-in, "not now") stops the replay, kept
// as it was. Every row whose last write left the queue is the server's again before the replay
// ends (`reparer`), and so are the rows noted by earlier replays (`reprendre_les_lignes`), unless
// the replay stopped for want of an answer, an ended sign-in or `arret`. `arret` is asked before
// each write. Only the version of a write that was sent leaves the queue: a gesture folded into
// it during the request waits for the next replay (a creation's remainder then goes as an edit
// of the created row). Failures other than the two API kinds (the local base...) reach the
// caller; what was done before them stays done.
Rapport rejouer(api::client::ClientApi& client, attente::FileDattente& file, miroir::Miroir* miroir = nullptr,
                const Arret& arret = {});

// The reason kept for a definitive refusal: the body's `message` (else the failure's own), then
// " — " and "field : complaint" pieces joined by "; " when the body names fields in `champs`.
QString raison(const ErreurApi& erreur);

// Gives up a refused operation: records the refusal (the refused version leaves the queue; a
// newer gesture queued under its identifier meanwhile stays), then its mirror row is the
// server's again unless a waiting write still touches it; counts and words it in `rapport`. The
// server's answer `reponse` is kept with the refusal.
void abandonner(api::client::ClientApi& client, attente::FileDattente& file, miroir::Miroir* miroir,
                const attente::Operation& operation, const QString& raison, Rapport& rapport,
                const Json& reponse = Json::object());

// What the replay knows of the server's row when the write touching it leaves the queue.
struct Connu {
    const Json* ligne = nullptr;  // the server's version, when the answer carried the row
    bool absente = false;         // the server has no such row (a deletion went, a creation it never had was refused)
};

// How taking a row back from the server went.
enum class Relecture {
    faite,      // the row is the server's (written or removed), or a waiting write decides it
    plus_tard,  // the server could not say now (5xx, 429, an answer that is not the row): still noted
    coupee,     // no answer at all, or the sign-in is over: still noted
};

// A mirror row is local only while a write of the queue touches it: the row `objet` of
// `ressource`, whose last write left the queue, becomes the server's again. Unless a waiting
// write still touches it, it takes the server's version `connu.ligne` when the answer carried
// it, is removed when `connu.absente`, and is otherwise read again from the server over the
// whole scope: its version replaces the local one, and a 404, a 410 or any other refusal to give
// it removes the row. The row is then forgotten by the queue's notes (`FileDattente::relue`); a
// re-read without answer, or that the server cannot make now, leaves it noted for the next
// replay. Never raises either API failure kind; nothing without a mirror.
Relecture reparer(api::client::ClientApi& client, attente::FileDattente& file, miroir::Miroir* miroir,
                  const QString& ressource, const QString& objet, const Connu& connu = {});

// Takes back from the server every row the queue noted (`FileDattente::a_relire`), stopping at
// the first re-read that gets no answer or meets an ended sign-in. Nothing without a mirror.
void reprendre_les_lignes(api::client::ClientApi& client, attente::FileDattente& file, miroir::Miroir* miroir);

// For its lifetime the client carries no school: the mirror holds the whole scope, so the pull
// and the repair's re-read are never narrowed to the school the screens chose. The school is
// put back on leaving, also through a failure.
class SansEcole {
public:
    explicit SansEcole(api::client::ClientApi& client);
    ~SansEcole();
    SansEcole(const SansEcole&) = delete;
    SansEcole& operator=(const SansEcole&) = delete;

private:
    api::client::ClientApi& client_;
    QString ecole_;
};

// ---- Paged pull of changes ----

// Brings the mirror up to date with the instance, resource by resource in the given order, each
// from its own since point and page by page (one transaction per page; a cut leaves a resume
// cursor). Rows of `proteges` (asked again at every page) are never written, removed nor purged.
// A complete pull purges what it did not see again only when it ran in one go and saw as many
// distinct ids as announced. Fills `rapport` in place when one is given (so that it stays filled
// when HorsLigne goes up, after `hors_ligne` was set) and returns it. A 401 stops the pull; any
// other status or an unreadable answer skips the resource (noted unless a refusal). `revision`
// is recorded when the whole report is clean. A resumed page refused with a 4xx drops its cursor
// and the resource is pulled from its since point instead. A resource answered 403 is noted
// refused (`Miroir::noter_refus`) and not asked while the account's rights stay the same. Local
// base failures go up unchanged.
Rapport tirer(api::client::ClientApi& client, miroir::Miroir& miroir, const QStringList& ressources,
              Rapport* rapport = nullptr, const Proteges& proteges = {}, const Progression& progression = {},
              long long revision = 0, const Arret& arret = {});

// What the pull's tests reach.
namespace interne {
// Whether a complete pull saw as many distinct ids as the first page announced (`annonce` must
// be a JSON integer, not a boolean).
bool fiable(const Json& annonce, const QSet<QString>& distincts);
// Whether the page's deleted ids may have been cut short by the server's bound.
bool tronques(const Json& charge);
}  // namespace interne

// ---- One whole synchronisation ----

// The first fill through the snapshot stream of what has no time-stamp yet (instantane::charger).
// True: the paged pull may follow (nothing was missing, the stream went to its end, or the
// instance refused it or sent what cannot be read: the pages then take every resource still
// without a time-stamp). False: no pull may follow, because the sign-in ended (a 401, noted in
// `rapport`) or `arret` stopped the stream (the next run resumes it). HorsLigne goes through.
bool par_instantane(api::client::ClientApi& client, miroir::Miroir& miroir, const QStringList& ressources,
                    Rapport& rapport, const Proteges& proteges = {}, const Progression& progression = {},
                    const Arret& arret = {}, std::function<void()> essentiel = {});

// One synchronisation of the account, push then pull: the queue is replayed first; unless the
// sign-in ended, or operations still wait after the network was missing from the start, the
// snapshot fills what was never pulled (when `flux`: the instance serves it), then the changes of
// every resource are pulled, the rows that waiting writes touch protected throughout. A network
// lost during the snapshot or the pull sets `hors_ligne` and ends the run (never HorsLigne);
// any other failure (the local base...) reaches the caller. One report for the whole run.
Rapport synchroniser(api::client::ClientApi& client, attente::FileDattente& file, miroir::Miroir& miroir,
                     const QStringList& ressources, long long revision = 0, const Progression& progression = {},
                     const Arret& arret = {}, bool flux = false);

}  // namespace synchro
