// OAuth 2.0 sign-in in the system browser, as a native application does it (RFC 8252): PKCE
// with S256 (RFC 7636), the authorization-code grant and the refresh grant (RFC 6749) on the
// endpoints an instance declares, and the loopback server that receives the browser's return.
//
// The password never passes through the workstation: the person signs in on the instance's own
// page, the instance sends the browser back to http://127.0.0.1:<port>/retour with a code, and
// the code is exchanged for the token pair along with the verifier only this process knows.
// No verifier, code or token is ever written to a file or to the log.
#pragma once

#include "api/client.h"
#include "socle/horloge.h"
#include "socle/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace api::oauth {

// How long a sign-in waits for the browser by default, in seconds.
inline constexpr double ATTENTE_SECONDES = 300.0;
// The only path the loopback server serves.
inline const QString CHEMIN_RETOUR = QStringLiteral("/retour");
// The wait is counted in polls of this length: floor(seconds / period) of them, none below it.
inline constexpr double PERIODE_SECONDES = 0.5;
// What one connection to the loopback server is allowed, from its acceptance to its answer:
// a connection that sends nothing (another local process, a browser's pre-connection) is closed
// after it, and never holds the wait.
inline constexpr double DELAI_CONNEXION_SECONDES = 5.0;
// Connections served side by side; others wait in the system's queue.
inline constexpr int CONNEXIONS_MAX = 16;
// The longest request head read (request line and headers).
inline constexpr int ENTETE_MAX = 16384;

// The two pages answered to the browser, UTF-8.
extern const QByteArray PAGE_RETOUR;
extern const QByteArray PAGE_IGNOREE;

// --- PKCE, state, endpoints ------------------------------------------------------------------

struct Pkce {
    QString verifier;   // 48 random bytes, base64url without "=": 64 characters
    QString challenge;  // base64url of SHA-256(verifier) without "=": 43 characters
};

// A new pair from the system's secure random source. Throws Erreur only when that source fails
// (no weaker source is ever used in its place).
Pkce defi_pkce();
// 16 random bytes in base64url without "=": 22 characters; a new one for every sign-in.
QString etat_aleatoire();

// The OAuth description kept when every declared endpoint (`autoriser`, `jeton`, and `revoquer`
// when it is given) is a text, a safe address (https, or http towards an exact local host) and
// on the host of `instance_url`; otherwise, or for anything but a non-empty object, an empty
// object. Only the host is compared, not the port. Never fails.
Json adresses_sures(const Json& oauth2, const QString& instance_url);

// The `autoriser` entry as declared, "?", then the seven parameters form-encoded in this order:
// client_id, response_type=code, redirect_uri, scope (names joined by a space, the description's
// `portees` when none are given; present even when empty), state, code_challenge,
// code_challenge_method=S256.
QString url_autorisation(const Json& oauth2, const QString& client_id, const QString& redirect_uri,
                         const QString& challenge, const QString& state,
                         const std::optional<QStringList>& portees = std::nullopt);

// The scopes of a token answer's `scope`, split on white space (none when missing or empty).
QStringList portees(const Json& scope);

// The authorization-code grant: posts grant_type, code, redirect_uri, client_id and
// code_verifier to the description's `jeton` address (ClientApi::formulaire, so an address off
// the instance or unencrypted is refused before sending) and returns the pair, type "oauth2".
// ErreurApi when the instance refuses, and ErreurApi of status 0 when its answer holds no access
// token; HorsLigne when it does not answer.
client::Jetons echanger(client::ClientApi& client, const Json& oauth2, const QString& client_id, const QString& code,
                        const QString& verifier, const QString& redirect_uri);

// New tokens for the current refresh token through the refresh grant posted to the
// description's `jeton` address: nullopt when no refresh token is held, when the server refuses
// (or the address is refused), or when the answer holds no access token. HorsLigne when there is
// no answer at all, so that the sign-in is kept. Installing the pair is the caller's.
std::optional<client::Jetons> rafraichir(client::ClientApi& client, const Json& oauth2, const QString& client_id);

// A port of 127.0.0.1 free at the time of the call. Throws Erreur when no socket can be had.
int port_libre();

// --- The loopback return server --------------------------------------------------------------

// What the browser brought back.
struct Retour {
    QString code;
    QString state;
    QString erreur;       // the `error` parameter
    bool intrus = false;  // a return with another state was seen and ignored
    // A code or an error came back (a foreign return alone never counts).
    bool recu() const { return !code.isEmpty() || !erreur.isEmpty(); }
};

// A way to stop a sign-in that waits for the browser, from any thread (the person gave up, the
// window closes). The wait ends within milliseconds. One object serves one sign-in or more.
class Annulation {
public:
    Annulation();
    ~Annulation();
    Annulation(const Annulation&) = delete;
    Annulation& operator=(const Annulation&) = delete;

    void annuler() noexcept;
    bool annulee() const noexcept { return annulee_.load(); }
    // Becomes readable once cancelled (for the server's poll).
    int descripteur() const noexcept { return tube_[0]; }

private:
    std::atomic<bool> annulee_{false};
    int tube_[2] = {-1, -1};
};

// The server of one authorization: listening on 127.0.0.1 only, on a port the system chose,
// from its creation to `fermer` (or its destruction). It answers GET /retour with a page,
// records what came back, and ignores (with another page) a return carrying another state than
// the expected one. Other paths get 404, other methods 501. One request per connection; several
// connections are read side by side, each within DELAI_CONNEXION_SECONDES by `horloge`. Nothing
// it receives is logged.
class ServeurDeRetour {
public:
    // `state`: the expected state (empty: any return is recorded). Throws Erreur when the
    // loopback port cannot be bound.
    explicit ServeurDeRetour(const QString& state = {}, const horloge::Horloge& horloge = horloge::systeme());
    ~ServeurDeRetour();
    ServeurDeRetour(const ServeurDeRetour&) = delete;
    ServeurDeRetour& operator=(const ServeurDeRetour&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>/retour".
    QString redirect_uri() const;
    const Retour& retour() const { return retour_; }

    // Serves until a code or an error came back, `secondes` ran out (counted in whole polls:
    // none below half a second) or `annulation` was cancelled; then closes the port and returns
    // the record. `entre_deux`, when given, runs on this thread between two polls, at least ten
    // times a second (the window keeps painting, and its cancel button can be pressed). Never
    // throws for what a peer sends; a failure of `entre_deux` goes through, the port closed.
    const Retour& attendre(double secondes = ATTENTE_SECONDES, const Annulation* annulation = nullptr,
                           const std::function<void()>& entre_deux = {});
    // Closes the port and every connection; nothing more after the first call.
    void fermer();

private:
    struct Connexion {
        int socket = -1;
        qint64 limite_ms = 0;
        QByteArray lu;
    };
    void accepter(qint64 maintenant);
    // Reads what is waiting on a connection; true when the connection is done with.
    bool lire(Connexion& connexion);
    QByteArray servir(const QByteArray& entete);
    void fermer_connexions();

    QString attendu_;
    const horloge::Horloge& horloge_;
    Retour retour_;
    int ecoute_ = -1;
    int port_ = 0;
    std::vector<Connexion> connexions_;
};

// --- The whole sign-in -----------------------------------------------------------------------

// Opens an address in the browser. It runs on a thread of its own, never waited for; it throws
// when no browser can be opened (the sign-in then says so at once and offers the address).
using Ouvreur = std::function<void(const QString&)>;

// The sentence of an opener that could not open any browser.
inline const QString SANS_NAVIGATEUR = QStringLiteral("Aucun navigateur n'a pu être ouvert sur ce poste.");

// The system's default browser (xdg-open, open, or the URL handler of Windows). Throws HorsLigne
// (SANS_NAVIGATEUR) when the opener cannot be started or says at once that it failed; an opener
// still running after a few seconds is taken for a browser in the foreground and left to it.
void ouvrir_navigateur(const QString& adresse);

// The browser sign-in: checks the `autoriser` address (safe and on the host of the client's
// root), draws the PKCE pair and the state, opens the loopback server, hands the authorization
// address to `ouvrir` on a detached thread, waits up to `attente` seconds (or until
// `annulation`; `entre_deux` as for ServeurDeRetour::attendre), closes the server, judges the
// return and exchanges the code. The pair is returned, not installed; the client is given the
// refresh grant (`rafraichir_oauth`) for it. Failures, each a sentence
// for the person:
// - ErreurApi 0 "Adresse d'autorisation refusée : ..." before anything is opened;
// - ErreurApi 400 "La réponse ne correspond pas à la demande (state)." for a foreign return;
// - ErreurApi 400 "L'instance a refusé l'autorisation : <error, 80 characters>";
// - HorsLigne "Aucune réponse du navigateur dans le délai." when nothing came back, or
//   "La connexion par le navigateur a été annulée." after `annulation`;
// - the failures of `echanger`.
// When the opener throws, `sans_navigateur` is called once with the authorization address, on
// the calling thread, between two polls, and the wait goes on: the person may open the address
// by hand in a browser of this computer.
client::Jetons autoriser(client::ClientApi& client, const Json& oauth2, const QString& client_id,
                         Ouvreur ouvrir = ouvrir_navigateur, double attente = ATTENTE_SECONDES,
                         const Annulation* annulation = nullptr, const std::function<void()>& entre_deux = {},
                         const std::function<void(const QString&)>& sans_navigateur = {});

}  // namespace api::oauth
