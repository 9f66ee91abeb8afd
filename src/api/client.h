// The only HTTP layer of the workstation. Everything that touches the instance goes through a
// ClientApi; the rest of the program sees JSON values and two failure kinds: ErreurApi (the
// server answered, but not what was expected; TropVolumineux and ReponseIllisible are refusals
// made by the workstation itself, status 0) and HorsLigne (no answer at all).
//
// Transport: libcurl's easy API, blocking, one handle per client (its own connections, kept
// alive), peer and host verified against the system's certificates, redirects never followed,
// http and https only. Caps are counted on decoded bytes.
#pragma once

#include "api/annees.h"
#include "api/echanges.h"
#include "socle/erreurs.h"
#include "socle/identite.h"
#include "socle/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace api::client {

// --- Network numbers -------------------------------------------------------------------------

inline constexpr double DELAI_SECONDES = 30.0;           // silence allowed in any answer
inline constexpr double DELAI_CONNEXION_SECONDES = 5.0;  // establishing a connection
inline constexpr double DELAI_FLUX_SECONDES = 120.0;     // silence allowed in a line stream
inline constexpr qint64 PLAFOND_JSON = 52428800;         // 50 MiB, a JSON answer or one line
inline constexpr qint64 PLAFOND_PDF = 20971520;          // 20 MiB, a file under the API root
inline constexpr qint64 PLAFOND_IMAGE = 5242880;         // 5 MiB, an image at an absolute address
inline constexpr int MAX_PAGES = 1000;                   // pages one paged read follows
// A failure that came this long after its request waited for an answer (a silent server); a
// faster one was refused at once (nobody listens), which costs nothing to try again.
inline constexpr int ECHEC_ATTENDU_MS = 300;

// Time-outs of one exchange, in seconds. `lecture` and `ecriture` bound the silence between two
// pieces of an answer (a transfer slower than 1 byte per second over that time), not its length.
struct Delais {
    double connexion = DELAI_CONNEXION_SECONDES;
    double lecture = DELAI_SECONDES;
    double ecriture = DELAI_SECONDES;
    double attente = DELAI_SECONDES;  // wait for a free connection
};

// Connect 5 s; read, write and wait 30 s.
Delais delais();
// Of a line stream: connect 5 s; read, write and wait 120 s.
Delais delais_flux();

// --- The waiting hook ------------------------------------------------------------------------

// Runs one network exchange to its end and returns; process-wide. The interface kit installs one
// that runs the exchange on a worker thread while the window keeps painting. The exchange given
// to a hook never throws: its failure is carried back and raised again in the caller's thread.
using Attente = std::function<void(const std::function<void()>&)>;

// Installs `fonction` as the hook; an empty function puts `sur_place` back.
void poser_l_attente(Attente fonction);
// The default hook: runs the exchange on the calling thread.
void sur_place(const std::function<void()>& fonction);
// The hook in place now.
Attente attente_actuelle();
// Performs `requete` through the hook in place (a failure is carried as the hook carries it).
void attendre_la_requete(const std::function<void()>& requete);

// Runs `fonction` through the hook in place and returns its result, or throws exactly what it
// threw, in the caller's thread.
template <class F> auto attendre(F&& fonction) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    std::exception_ptr echec;
    const Attente hook = attente_actuelle();
    if constexpr (std::is_void_v<R>) {
        hook([&] {
            try {
                fonction();
            } catch (...) {
                echec = std::current_exception();
            }
        });
        if (echec) std::rethrow_exception(echec);
    } else {
        std::optional<R> resultat;
        bool fini = false;
        hook([&] {
            try {
                resultat.emplace(fonction());
                fini = true;
            } catch (...) {
                echec = std::current_exception();
            }
        });
        if (echec) std::rethrow_exception(echec);
        if (!fini) throw HorsLigne(QStringLiteral("L'échange avec l'établissement a été interrompu."));
        return std::move(*resultat);
    }
}

// --- Cutting exchanges ------------------------------------------------------------------------

// A cut, asked from any thread, of the exchanges run on the threads placed under it
// (`SousCoupe`): the exchange under way ends at once with HorsLigne (its connections are shut
// down, so that a silent server is not waited out to the read time), and every later one under it
// fails at once. Copies share the same cut.
class Coupe {
public:
    Coupe();
    void couper() const;
    bool coupee() const;

    struct Etat;
    std::shared_ptr<Etat> etat;
};

// For its life, the exchanges the calling thread runs are cut by `coupe`. Nested ones: the
// innermost holds.
class SousCoupe {
public:
    explicit SousCoupe(const Coupe& coupe);
    ~SousCoupe();
    SousCoupe(const SousCoupe&) = delete;
    SousCoupe& operator=(const SousCoupe&) = delete;

private:
    void* precedente_;
};

// The program is ending: every exchange under way, on any thread, is cut, and every later one
// fails at once with HorsLigne (a write then takes the queue's road). For good.
void tout_couper();
bool tout_coupe();

// --- Requests and answers --------------------------------------------------------------------

// Query parameters or form fields, in sending order.
using Params = std::vector<std::pair<QString, QString>>;

// application/x-www-form-urlencoded: letters, digits and "-._~" as they are, a space as "+",
// every other byte of the UTF-8 text as %XX (so a "+" travels as %2B).
QByteArray encoder(const Params& champs);

// The standard reason phrase of an HTTP status ("Not Found"); a French sentence for a status
// the table does not know.
QString raison(int statut);

// What a refusal says when the server gave no French sentence (no `detail`, an empty one, or only
// an English status phrase): a French sentence chosen by its status, never the reason phrase.
QString phrase_de_refus(int statut);
// Whether a server's text is only an HTTP reason phrase ("Conflict", "internal server error."),
// which tells a person nothing in French.
bool est_une_phrase_http(const QString& texte);

// A complete, already-read answer. Headers keep their order and repeats; content-encoding,
// content-length and transfer-encoding are dropped, since the body is already decoded.
struct Reponse {
    int statut = 0;
    std::vector<std::pair<QByteArray, QByteArray>> entetes;
    QByteArray corps;
    QString url;
    QString raison() const { return client::raison(statut); }
    // The first header of that name (compared without case), or an empty text.
    QByteArray entete(const QByteArray& nom) const;
};

// A request as it goes on the wire (what a replacement transport receives).
struct Requete {
    QString methode;
    QString url;  // query included
    identite::Entetes entetes;
    QByteArray corps;
};

// A replacement transport answers requests without a network (tests, demonstrations). It may
// throw HorsLigne to stand for no answer. Its answers are capped like the network's.
using Transport = std::function<Reponse(const Requete&)>;

// What a request carries besides its verb, address and cap.
struct Options {
    identite::Entetes entetes;
    Params params;                     // added to the address's query
    std::optional<Json> json;          // JSON body
    std::optional<Params> formulaire;  // form-encoded body (ignored when `json` is given)
    std::optional<Delais> delais;      // instead of the pool's
};

// One client's own connections (a curl easy handle and its connection cache). Used by one
// thread at a time; a second caller waits for the first. Not copyable.
class Http {
public:
    explicit Http(Delais delais = client::delais(), Transport transport = {});
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    Delais delais;
    Transport transport;
    // Closes the connections; a later request opens new ones.
    void fermer();
    // Cuts the exchange under way (any thread): its connections are shut down, it ends with
    // HorsLigne at once.
    void couper();

    struct Etat;

private:
    friend Reponse recevoir(Http&, const QString&, const QString&, qint64, const Options&);
    friend Reponse recevoir_flux(Http&, const QString&, const QString&, const Options&,
                                 const std::function<bool(const char*, size_t)>&);
    std::unique_ptr<Etat> etat_;
};

// One request whose answer is read whole, counted after decoding and stopped at `plafond`
// bytes: a digits-only Content-Length above the cap is refused before any of the body, and
// the body is refused at the chunk that crosses the cap. Every status is read this way.
// Throws TropVolumineux(plafond) over the cap, HorsLigne when there is no answer (connection,
// time-out, broken transfer, protocol or decoding failure).
Reponse recevoir(Http& http, const QString& methode, const QString& url, qint64 plafond, const Options& options = {});

// A streamed request. With a status below 400 the decoded body goes, chunk by chunk, to
// `morceau`, which returns false to stop the transfer quietly; the answer given back then has
// no body. With a status of 400 or more the body is read whole within PLAFOND_JSON into the
// answer. An exception thrown by `morceau` stops the transfer and reaches the caller; no answer
// at all, or a transfer broken midway, is HorsLigne.
Reponse recevoir_flux(Http& http, const QString& methode, const QString& url, const Options& options,
                      const std::function<bool(const char*, size_t)>& morceau);

// Cuts a byte stream into lines at each line feed (0x0A, not kept; a carriage return stays).
// An unfinished line longer than `plafond` after a chunk throws TropVolumineux(plafond).
class Decoupeur {
public:
    explicit Decoupeur(qint64 plafond = PLAFOND_JSON) : plafond_(plafond) {}
    // Hands each complete line to `ligne`; stops early when it returns false (and returns false).
    bool ajouter(const char* octets, size_t n, const std::function<bool(const QByteArray&)>& ligne);
    // Hands the last line, when the stream did not end with a line feed.
    bool finir(const std::function<bool(const QByteArray&)>& ligne);

private:
    qint64 plafond_;
    QByteArray tampon_;
};

// The lines of a sequence of chunks (for a stream already in memory).
std::vector<QByteArray> decouper(const std::vector<QByteArray>& morceaux, qint64 plafond = PLAFOND_JSON);

// --- The token pair and the client -----------------------------------------------------------

// The two tokens and the door they came by ("jwt": password sign-in; "oauth2"). Once handed to a
// client a pair is never changed, only replaced whole.
struct Jetons {
    explicit Jetons(QString acces = {}, QString rafraichissement = {}, QString type = QStringLiteral("jwt"))
        : type(std::move(type)),
          acces(std::move(acces)),
          rafraichissement(std::move(rafraichissement)) {}
    QString type;
    QStringList portees;
    QString acces;
    QString rafraichissement;
    bool presents() const { return !acces.isEmpty(); }
};

using PaireJetons = std::shared_ptr<const Jetons>;

// Where an image is fetched, and whether the token may go with it.
struct Cible {
    QString adresse;
    bool avec_jeton = false;
};

// How a request goes on the road.
struct Appel {
    bool avec_jeton = true;  // send the bearer token
    bool rejouable = true;   // a 401 may lead to one refresh and one replay
    Params params;
    std::optional<Json> json;
    qint64 plafond = PLAFOND_JSON;
    // The identifier of a write (ENTETE_ECRITURE), the same at every sending of it: the server
    // answers a write it already applied as it did then, without applying it twice.
    QString ecriture;
};

inline const QString ENTETE_ECRITURE = QStringLiteral("X-Ecriture");

// The HTTP client of one instance. One thread at a time uses a client; a background thread uses
// its own copy(), which shares the token pair and the refresh lock only.
class ClientApi {
public:
    explicit ClientApi(const QString& racine, std::optional<Jetons> jetons = std::nullopt, Transport transport = {});
    ~ClientApi();
    ClientApi(ClientApi&&) noexcept;
    ClientApi& operator=(ClientApi&&) noexcept;
    ClientApi(const ClientApi&) = delete;
    ClientApi& operator=(const ClientApi&) = delete;

    // The API root, trailing "/" removed: the instance followed by /api/v1.
    const QString& racine() const { return racine_; }

    // The school chosen in the workspace (empty: the user's whole scope); every GET of the road
    // carries it as `ecole`, unless the caller gave one.
    QString ecole;
    // The school year viewed in the workspace (none: no year filter); read through `annees`.
    // A copy for another thread starts without one.
    std::optional<annees::AnneeRegardee> annee;
    // The OAuth description and client identifier the instance declares (set by the window).
    Json oauth2 = Json::object();
    QString client_id;
    // How a pair of type "oauth2" is refreshed when `oauth2` is not empty: given by whoever signs
    // in through OAuth (api::oauth::rafraichir, the refresh grant); without it such a pair cannot
    // be refreshed. Same contract as demander_jetons. A copy keeps it.
    std::function<std::optional<Jetons>(ClientApi&, const Json& oauth2, const QString& client_id)> rafraichir_oauth;

    // The current pair (never null), seen at once by every copy.
    PaireJetons jetons() const;
    void poser_jetons(Jetons jetons);

    // Called, on the thread of the request, when a request with the token was refused with 401
    // and no new pair could be had. May be called from any thread.
    void poser_sur_session_perdue(std::function<void()> rappel);
    // Called by a refresh with the new pair, after the lock is released, on the refreshing thread.
    void poser_sur_nouveaux_jetons(std::function<void(const Jetons&)> rappel);

    // A client for another thread on the same sign-in: same root and transport, its own
    // connections, no school, a copy of `oauth2` and `client_id`, the same pair and lock, and
    // callbacks that call this client's callbacks as they are at the time of the call.
    ClientApi copie() const;

    // The client headers, plus "Authorization: Bearer <access>" when asked and a token is held.
    identite::Entetes entetes(bool avec_jeton = true) const;

    // The request road: the root followed by `chemin`, the school on GETs, the headers, the
    // exchange through the waiting hook within the cap; HorsLigne for no answer; on a 401 with the
    // token, one refresh and one replay. Returns the answer whatever its status.
    Reponse appel(const QString& methode, const QString& chemin, Appel options = {});
    // The decoded answer: null for 204 or an empty body; ErreurApi for a status of 400 or more
    // (message: the `detail` of the body, or the reason phrase); ReponseIllisible for another
    // answer that is not JSON.
    static Json corps(const Reponse& reponse);

    Json get(const QString& chemin, const Params& params = {}, bool avec_jeton = true);

    // Every page of a paginated list (`results` followed through `next`, under the root only,
    // never twice, at most MAX_PAGES pages); an answer that is an array is returned as it is.
    Json pages(const QString& chemin, const Params& params = {});
    // The follow-up path under the root of a page's `next` ("" when it cannot be followed).
    QString chemin_suivant(const Json& suivante) const;

    // Streams the lines of a GET (no school added, 120 s of silence allowed, no waiting hook),
    // handing each to `ligne` while they arrive; `ligne` returns false to stop. On a 401, one
    // refresh and the whole read once more. Lines handed out before a failure stay handed out.
    void lignes(const QString& chemin, const Params& params, const std::function<bool(const QByteArray&)>& ligne,
                bool rejouable = true);

    // A file under the root, as bytes, within PLAFOND_PDF.
    QByteArray telecharger(const QString& chemin, const Params& params = {});
    // Where an image address is fetched and whether the token goes with it; throws ErreurApi
    // (status 0, "Adresse d'image refusée.") for an address that is not http(s) with a host.
    Cible adresse_de_telechargement(const QString& adresse) const;
    // An image at an absolute address (or a path under the instance), within PLAFOND_IMAGE.
    QByteArray telecharger_adresse(const QString& adresse);

    Json post(const QString& chemin, const std::optional<Json>& donnees = std::nullopt, bool avec_jeton = true);
    // Any verb (any case), with the token: the one call by which writes are sent.
    Json envoyer(const QString& methode, const QString& chemin, const std::optional<Json>& corps = std::nullopt,
                 const QString& ecriture = {});

    // --- Sign-in, refresh, revocation ---

    // Password sign-in at /auth/token/: the new pair (type jwt), installed for every copy.
    Jetons connecter(const QString& identifiant, const QString& mot_de_passe);
    // A form-encoded POST to an absolute address on the instance's host (safe addresses only).
    Json formulaire(const QString& url, const Params& champs);
    // New tokens after a 401, one refresh at a time for a client and all its copies. `perimes`
    // is the pair the refused request carried (null: the current one). True when the client now
    // holds a pair that replaced it and has an access token; false when the server refused or
    // there is nothing to refresh with. Throws HorsLigne when the refresh got no answer: the
    // sign-in is then left intact.
    bool rafraichir(PaireJetons perimes = nullptr);
    // Asks the server once for a new pair (nullopt when refused or impossible); HorsLigne when
    // there is no answer.
    std::optional<Jetons> demander_jetons();
    // Asks the server to forget the refresh token at logout, when it knows how; never fails.
    void revoquer(bool revocation_jwt = false);
    // Closes this client's connections.
    void fermer();

    // The link is known lost (the window says it is offline): a request of this client waits on
    // the network no longer than a short try (`ESSAI_SANS_LIAISON`), and none at all while the
    // server is known silent, until the link is known back. A copy for another thread does not
    // carry it (the probe that tells the return is such a copy).
    void poser_liaison_perdue(bool perdue) {
        if (!perdue) essai_manque_ = {};
        liaison_perdue_ = perdue;
    }
    bool liaison_perdue() const { return liaison_perdue_; }
    // What a question asked beside this client (the workspace's probe, on a copy) got: no answer
    // after waiting for one (`attendu`: the server takes connections and says nothing, or nothing
    // comes back), or a connection refused at once (nobody listens). The server is known silent
    // from a request of this client or such a question that waited in vain, until one answers or
    // a refusal at once says that a try costs nothing; then, while the link is known lost, every
    // request of this client takes its offline road at once, without touching the network (a
    // write goes to the queue, which the return replays).
    void entendre_le_silence(bool attendu);
    // Whether the server is known silent now (the link known lost, and the last word about it a
    // wait in vain of less than a minute ago).
    bool silence_connu() const;
    // Whether an exchange of this sign-in under way on this client or a copy (a synchronisation's)
    // has waited SILENCE_A_COTE_MS or more for its answer. Meanwhile the writes of this client
    // (those that carry their name), when it is not itself a copy, make only the short try of a
    // link known lost.
    bool silence_a_cote() const;
    // Cuts the exchange under way on this client's own connections (from any thread): it ends at
    // once with HorsLigne. Exchanges started later are not affected.
    void couper() const;

    // Time-outs of this client's ordinary requests and of its line streams (tests shorten them).
    void poser_delais(const Delais& ordinaires, const Delais& flux = client::delais_flux());

    struct Session;
    struct Rappels;

private:
    ClientApi(const QString& racine, std::shared_ptr<Session> session, Transport transport);
    void session_perdue() const;

    QString racine_;
    std::shared_ptr<Session> session_;
    std::shared_ptr<Rappels> rappels_;
    Transport transport_;
    std::unique_ptr<Http> http_;
    Delais delais_flux_;
    bool liaison_perdue_ = false;
    bool copie_ = false;  // made by copie(), for another thread
    // When the last request of this client, or question asked beside it, waited in vain (steady
    // clock); none after an answer or a refusal at once.
    std::chrono::steady_clock::time_point essai_manque_{};
};

}  // namespace api::client
