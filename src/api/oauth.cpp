#include "api/oauth.h"

#include "socle/heritage.h"
#include "socle/valeurs.h"
#include "stockage/config.h"
#include "stockage/journal.h"

#include <QProcess>
#include <QStandardPaths>

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <memory>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace api::oauth {

// The source is UTF-8, and so are these bytes.
const QByteArray PAGE_RETOUR =
    QByteArrayLiteral("<!doctype html><meta charset='utf-8'><title>Mirevo Ostrane</title>"
                      "<body style='font-family:sans-serif;padding:2rem'><h1>C'est fait.</h1>"
                      "<p>Vous pouvez fermer cet onglet et revenir à Mirevo Ostrane.</p></body>");

// Shown for a return whose state is not the expected one, so that the person does not take that
// tab for a completed sign-in.
const QByteArray PAGE_IGNOREE = QByteArrayLiteral(
    "<!doctype html><meta charset='utf-8'><title>Mirevo Ostrane</title>"
    "<body style='font-family:sans-serif;padding:2rem'><p>Cette réponse ne correspond à aucune demande "
    "de Mirevo Ostrane : elle a été ignorée.</p></body>");

namespace {

const QString ADRESSE_REFUSEE =
    QStringLiteral("Adresse d'autorisation refusée : elle n'est pas sur l'établissement, ou pas chiffrée.");
const QString ETAT_DIFFERENT = QStringLiteral("La réponse ne correspond pas à la demande (state).");
const QString SANS_REPONSE = QStringLiteral("Aucune réponse du navigateur dans le délai.");
const QString ANNULEE = QStringLiteral("La connexion par le navigateur a été annulée.");
const QString SANS_JETON = QStringLiteral("Réponse d'autorisation illisible : pas de jeton d'accès.");

// The longest a single poll sleeps, so that a cancellation without a wake-up descriptor and the
// deadlines of an injected clock are both seen soon.
constexpr int TRANCHE_MS = 100;

QByteArray aleatoire(int n) {
    QByteArray octets(n, '\0');
    // RAND_bytes returns 1 on success only. Throwing on anything else keeps the zero-filled buffer
    // from being used as a secret.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(octets.data()), n) != 1) {
        throw Erreur(QStringLiteral("La source d'aléa du système ne répond pas : la connexion ne peut pas être "
                                    "protégée."));
    }
    return octets;
}

// The URL alphabet without "=" padding lets the result travel in a query without further escaping.
// 16 bytes give 22 characters, 32 give 43 and 48 give 64.
QString base64url(const QByteArray& octets) {
    return QString::fromLatin1(octets.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A value of the form decoding: "+" is a space, %XX a byte, then UTF-8.
QString decoder(QByteArrayView morceau) {
    QByteArray octets;
    octets.reserve(morceau.size());
    const auto hexa = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Bytes are collected first and read as UTF-8 only at the end, because one character may span
    // several escapes: "%C3%A9" is two bytes and one "é".
    for (qsizetype i = 0; i < morceau.size(); ++i) {
        const char c = morceau[i];
        if (c == '+') {
            octets.append(' ');
        } else if (c == '%' && i + 2 < morceau.size() && hexa(morceau[i + 1]) >= 0 && hexa(morceau[i + 2]) >= 0) {
            // For "%2B" this gives 2 * 16 + 11 = 43, the code of "+". A broken or cut escape such
            // as "%zz" or a final "%4" falls to the last branch and is kept as written.
            octets.append(static_cast<char>(hexa(morceau[i + 1]) * 16 + hexa(morceau[i + 2])));
            i += 2;
        } else {
            octets.append(c);
        }
    }
    return QString::fromUtf8(octets);
}

// The first non-empty value of each name of a query.
struct Requete {
    QString code, state, error;
};

// Splits on "&" and "=" before decoding, so an escaped "%26" inside a value does not cut it in
// two.
Requete lire_requete(QByteArrayView requete) {
    Requete r;
    qsizetype debut = 0;
    // The bound is inclusive so that a position equal to the size, as with an empty query, still
    // gives a valid empty pair; the step past it then ends the loop.
    while (debut <= requete.size()) {
        qsizetype fin = requete.indexOf('&', debut);
        if (fin < 0) fin = requete.size();
        const QByteArrayView paire = requete.sliced(debut, fin - debut);
        const qsizetype egal = paire.indexOf('=');
        // A pair with no "=" or with an empty name is skipped.
        if (egal > 0) {
            const QString nom = decoder(paire.first(egal));
            const QString valeur = decoder(paire.sliced(egal + 1));
            if (!valeur.isEmpty()) {
                QString* cible = nom == QLatin1String("code")    ? &r.code
                                 : nom == QLatin1String("state") ? &r.state
                                 : nom == QLatin1String("error") ? &r.error
                                                                 : nullptr;
                // With "code=&code=A&code=B" the result is "A": the empty value was passed over
                // above, and later ones do not replace the first.
                if (cible && cible->isEmpty()) *cible = valeur;
            }
        }
        debut = fin + 1;
    }
    return r;
}

// The length is counted in bytes of the encoded body, as HTTP requires. "Connection: close"
// matches the server, which closes a connection after one answer.
QByteArray reponse_http(int statut, const char* raison, const QByteArray& corps) {
    QByteArray r = QByteArrayLiteral("HTTP/1.1 ");
    r += QByteArray::number(statut) + ' ' + raison + "\r\n";
    r += "Content-Type: text/html; charset=utf-8\r\n";
    r += "Content-Length: " + QByteArray::number(corps.size()) + "\r\n";
    r += "Connection: close\r\n\r\n";
    return r + corps;
}

// The reason goes into the HTML without escaping, so it has to stay a constant text and not
// something read from the request.
QByteArray page_d_erreur(int statut, const char* raison) {
    const QByteArray titre = QByteArray::number(statut) + ' ' + raison;
    return reponse_http(statut, raison,
                        "<!doctype html><meta charset='utf-8'><title>" + titre + "</title><body><h1>" + titre +
                            "</h1></body>");
}

// Non-blocking mode lets the poll loop drain a descriptor until EAGAIN without getting stuck.
// Close-on-exec keeps a program started from here, such as the browser opener, from inheriting the
// descriptor and holding it open after we close it.
void non_bloquant(int fd) {
    const int drapeaux = ::fcntl(fd, F_GETFL, 0);
    if (drapeaux >= 0) ::fcntl(fd, F_SETFL, drapeaux | O_NONBLOCK);
    const int fd_drapeaux = ::fcntl(fd, F_GETFD, 0);
    if (fd_drapeaux >= 0) ::fcntl(fd, F_SETFD, fd_drapeaux | FD_CLOEXEC);
}

// Resetting the caller's variable to -1 makes a second call harmless; otherwise it could close a
// descriptor whose number has since been reused elsewhere in the process.
void fermer_socket(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// A socket bound to 127.0.0.1 on a port the system chose, and that port.
int lier_en_boucle_locale(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        throw Erreur(QStringLiteral("Aucun port ne peut être ouvert sur 127.0.0.1 pour la connexion (erreur système "
                                    "%1).")
                         .arg(QString::number(errno)));
    }
    non_bloquant(fd);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    // Port 0 asks the system to pick a free one; getsockname then reads back which port it was.
    adresse.sin_port = 0;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t longueur = sizeof adresse;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&adresse), &longueur) != 0) {
        // Saved before close, which may overwrite errno.
        const int code = errno;
        ::close(fd);
        throw Erreur(QStringLiteral("Aucun port ne peut être ouvert sur 127.0.0.1 pour la connexion (erreur système "
                                    "%1).")
                         .arg(QString::number(code)));
    }
    port = ntohs(adresse.sin_port);
    return fd;
}

// Writes what the peer accepts within a few short waits; the rest is dropped with the connection.
void envoyer(int fd, const QByteArray& octets) {
#ifdef MSG_NOSIGNAL
    // Without this flag, writing to a browser that has already closed its side would raise
    // SIGPIPE, whose default action ends the process.
    constexpr int DRAPEAUX = MSG_NOSIGNAL;
#else
    constexpr int DRAPEAUX = 0;
#endif
    qsizetype envoye = 0;
    // Only waits count as tries: ten polls of at most 100 ms bound the waiting to about one
    // second. A successful write neither adds to the count nor resets it.
    for (int essais = 0; envoye < octets.size() && essais < 10;) {
        const ssize_t n =
            ::send(fd, octets.constData() + envoye, static_cast<size_t>(octets.size() - envoye), DRAPEAUX);
        if (n > 0) {
            envoye += n;
        } else if (n < 0 && errno == EINTR) {
            // An interrupted call wrote nothing, so it is repeated at once and does not count as a
            // try.
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, TRANCHE_MS);
            ++essais;
        } else {
            return;
        }
    }
}

}  // namespace

// --- PKCE, state, endpoints ------------------------------------------------------------------

Pkce defi_pkce() {
    Pkce pkce;
    // 48 random bytes become 64 characters, within the 43 to 128 that PKCE allows for a verifier.
    pkce.verifier = base64url(aleatoire(48));
    // The hash is taken over the verifier's text, not over the 48 raw bytes, because the text is
    // what the server receives and hashes in its turn.
    const QByteArray ascii = pkce.verifier.toLatin1();
    unsigned char condense[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(ascii.constData()), static_cast<size_t>(ascii.size()), condense);
    pkce.challenge = base64url(QByteArray(reinterpret_cast<const char*>(condense), SHA256_DIGEST_LENGTH));
    return pkce;
}

// 128 random bits, in 22 characters. The value is compared with what the browser brings back.
QString etat_aleatoire() { return base64url(aleatoire(16)); }

// The result is all or nothing: one missing, non-text or unacceptable address empties the whole
// set, so a caller never gets a partly usable one. On success the object is returned whole, other
// keys such as `portees` included.
Json adresses_sures(const Json& oauth2, const QString& instance_url) {
    if (!oauth2.is_object() || oauth2.empty()) return Json::object();
    const QString attendu = config::hote(instance_url);
    for (const char* cle : {"autoriser", "jeton", "revoquer"}) {
        const Json& valeur = valeurs::champ(oauth2, cle);
        // Revocation is optional, so an instance may leave it out. When it is given, it must pass
        // the same checks as the two others.
        if (std::string_view(cle) == "revoquer" && valeurs::vide(valeur)) continue;
        if (!valeur.is_string()) return Json::object();
        const QString adresse = json::chaine(valeur);
        if (!config::adresse_sure(adresse) || config::hote(adresse) != attendu) return Json::object();
    }
    return oauth2;
}

QString url_autorisation(const Json& oauth2, const QString& client_id, const QString& redirect_uri,
                         const QString& challenge, const QString& state, const std::optional<QStringList>& portees) {
    QStringList noms;
    // A list given by the caller wins even when it is empty, and then asks for an empty scope.
    // Only nullopt falls back on what the instance declares.
    if (portees) {
        noms = *portees;
    } else {
        const Json& declarees = valeurs::champ(oauth2, "portees");
        if (declarees.is_array()) {
            // A declared ["a", "b"] ends up as the scope "a b"; a lone value that is not an array
            // is taken as one name just below.
            for (const Json& p : declarees) noms << (p.is_string() ? json::chaine(p) : valeurs::texte(p));
        } else if (!valeurs::vide(declarees)) {
            noms << valeurs::texte(declarees);
        }
    }
    const client::Params params = {
        {QStringLiteral("client_id"), client_id},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("redirect_uri"), redirect_uri},
        {QStringLiteral("scope"), noms.join(QLatin1Char(' '))},
        {QStringLiteral("state"), state},
        {QStringLiteral("code_challenge"), challenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
    };
    // The "?" is added without looking, so the `autoriser` address is expected to have no query of
    // its own.
    return valeurs::texte_de(oauth2, "autoriser") + QLatin1Char('?') + QString::fromLatin1(client::encoder(params));
}

QStringList portees(const Json& scope) {
    if (valeurs::vide(scope)) return {};
    return valeurs::mots(valeurs::texte(scope));
}

// The code, the verifier and the redirect address must come from the same sign-in: the server
// compares the address with the one in the authorization request and checks the verifier against
// the challenge sent there. Errors of the request itself go through to the caller.
client::Jetons echanger(client::ClientApi& client, const Json& oauth2, const QString& client_id, const QString& code,
                        const QString& verifier, const QString& redirect_uri) {
    const Json reponse = client.formulaire(valeurs::texte_de(oauth2, "jeton"),
                                           {{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                            {QStringLiteral("code"), code},
                                            {QStringLiteral("redirect_uri"), redirect_uri},
                                            {QStringLiteral("client_id"), client_id},
                                            {QStringLiteral("code_verifier"), verifier}});
    // A success without an access token would install an empty sign-in and fail at the first
    // request: it is refused here, in words.
    if (!reponse.is_object() || valeurs::vide(valeurs::champ(reponse, "access_token"))) {
        throw ErreurApi(0, SANS_JETON);
    }
    // The refresh token is optional. Without one the pair holds an empty text, and rafraichir will
    // then decline to run.
    const Json& rafraichissement = valeurs::champ(reponse, "refresh_token");
    client::Jetons paire(valeurs::texte(reponse["access_token"]),
                         valeurs::vide(rafraichissement) ? QString() : valeurs::texte(rafraichissement),
                         QStringLiteral("oauth2"));
    paire.portees = portees(valeurs::champ(reponse, "scope"));
    return paire;
}

// Returns the new pair without installing it. No refresh token, a refusal by the server or an
// answer without an access token all give nullopt; exceptions other than ErreurApi are left to the
// caller.
std::optional<client::Jetons> rafraichir(client::ClientApi& client, const Json& oauth2, const QString& client_id) {
    // The pair is read once and kept for the whole call, so the token sent and the one kept as a
    // fallback below are the same even if the client's pair changes meanwhile.
    const client::PaireJetons paire = client.jetons();
    if (paire->rafraichissement.isEmpty()) return std::nullopt;
    Json reponse;
    try {
        reponse = client.formulaire(valeurs::texte_de(oauth2, "jeton"),
                                    {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                     {QStringLiteral("refresh_token"), paire->rafraichissement},
                                     {QStringLiteral("client_id"), client_id}});
    } catch (const ErreurApi&) {
        return std::nullopt;
    }
    if (!reponse.is_object() || valeurs::vide(valeurs::champ(reponse, "access_token"))) return std::nullopt;
    // A server may rotate the refresh token or say nothing about it. When it is silent, the old
    // one remains the one to use and is carried into the new pair.
    const Json& tourne = valeurs::champ(reponse, "refresh_token");
    client::Jetons nouvelle(valeurs::texte(reponse["access_token"]),
                            valeurs::vide(tourne) ? paire->rafraichissement : valeurs::texte(tourne),
                            QStringLiteral("oauth2"));
    nouvelle.portees = portees(valeurs::champ(reponse, "scope"));
    return nouvelle;
}

// The port is only a hint: it is released before returning, and another program may take it.
// ServeurDeRetour does not go through here; it keeps its own socket bound.
int port_libre() {
    int port = 0;
    int fd = lier_en_boucle_locale(port);
    fermer_socket(fd);
    return port;
}

// --- Cancellation ----------------------------------------------------------------------------

Annulation::Annulation() {
    // If no pipe can be had, cancellation still works through the flag alone. The wait then
    // notices it at its next turn, after a sleep of at most 100 ms, instead of being woken at
    // once.
    if (::pipe(tube_) != 0) {
        tube_[0] = tube_[1] = -1;
        return;
    }
    non_bloquant(tube_[0]);
    // With a non-blocking write end, annuler cannot hang on the pipe.
    non_bloquant(tube_[1]);
}

Annulation::~Annulation() {
    fermer_socket(tube_[0]);
    fermer_socket(tube_[1]);
}

void Annulation::annuler() noexcept {
    // The first call alone writes. The flag is set before the byte, so a waiter woken by the pipe
    // already sees the cancellation when it asks annulee().
    if (annulee_.exchange(true)) return;
    if (tube_[1] >= 0) {
        const char un = 1;
        // Nothing in this code reads the byte back, so the pipe stays readable and a wait begun
        // after the cancellation ends as well. A failed write is ignored because the flag is
        // already up.
        [[maybe_unused]] const ssize_t n = ::write(tube_[1], &un, 1);
    }
}

// --- The loopback return server --------------------------------------------------------------

ServeurDeRetour::ServeurDeRetour(const QString& state, const horloge::Horloge& horloge)
    : attendu_(state),
      horloge_(horloge) {
    // The socket is bound and listening by the end of the constructor, so a browser sent to
    // redirect_uri() finds the port open even before attendre is called.
    ecoute_ = lier_en_boucle_locale(port_);
    if (::listen(ecoute_, CONNEXIONS_MAX) != 0) {
        const int code = errno;
        // The destructor does not run when a constructor throws, so the socket has to be closed by
        // hand here.
        fermer_socket(ecoute_);
        throw Erreur(QStringLiteral("Aucun port ne peut être ouvert sur 127.0.0.1 pour la connexion (erreur système "
                                    "%1).")
                         .arg(QString::number(code)));
    }
}

ServeurDeRetour::~ServeurDeRetour() { fermer(); }

// The numeric address is used rather than "localhost" because the socket is bound to IPv4
// loopback, while that name may resolve to IPv6 first.
QString ServeurDeRetour::redirect_uri() const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(port_) + CHEMIN_RETOUR;
}

// May be called repeatedly: attendre, autoriser and the destructor all come here, and the
// descriptors are already -1 or gone after the first time.
void ServeurDeRetour::fermer() {
    fermer_connexions();
    fermer_socket(ecoute_);
}

void ServeurDeRetour::fermer_connexions() {
    for (Connexion& c : connexions_) fermer_socket(c.socket);
    connexions_.clear();
}

void ServeurDeRetour::accepter(qint64 maintenant) {
    const qint64 allouee = static_cast<qint64>(DELAI_CONNEXION_SECONDES * 1000);
    // Takes what is waiting until accept has nothing more or the table is full. Connections beyond
    // the limit stay in the system's queue until a place is freed. The listening socket must be
    // non-blocking, or the last accept would halt the loop.
    while (ecoute_ >= 0 && static_cast<int>(connexions_.size()) < CONNEXIONS_MAX) {
        const int fd = ::accept(ecoute_, nullptr, nullptr);
        if (fd < 0) {
            // These two errors concern one attempt or one connection that vanished, not the
            // listening socket, so the next one is tried.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // nothing more waiting (or a passing shortage of descriptors)
        }
        non_bloquant(fd);
        // The deadline is set once, on arrival. Bytes that trickle in do not extend it, so a slow
        // peer cannot hold its place indefinitely.
        connexions_.push_back(Connexion{fd, maintenant + allouee, {}});
    }
}

// Returns true when the connection is finished with, whether answered, left by the peer or broken,
// and false when more bytes are awaited. The caller does the closing.
bool ServeurDeRetour::lire(Connexion& connexion) {
    char tampon[4096];
    for (;;) {
        const ssize_t n = ::recv(connexion.socket, tampon, sizeof tampon, 0);
        if (n == 0) return true;  // the peer left without a whole request
        if (n < 0) {
            if (errno == EINTR) continue;
            // An empty socket means "come back later" and gives false; any other error ends the
            // connection.
            return !(errno == EAGAIN || errno == EWOULDBLOCK);
        }
        // A header may arrive in several pieces, so the search below runs over what has been
        // gathered since the start and not over the last read alone.
        connexion.lu.append(tampon, n);
        qsizetype fin = connexion.lu.indexOf("\r\n\r\n");
        // Bare line feeds are accepted as a header end when the standard CRLF pair is not found.
        if (fin < 0) fin = connexion.lu.indexOf("\n\n");
        if (fin >= 0 && fin <= ENTETE_MAX) {
            envoyer(connexion.socket, servir(connexion.lu.first(fin)));
            return true;
        }
        // Bounds the memory one peer can make us hold. A header whose end lies beyond the limit
        // also lands here, since the buffer is then longer than the limit.
        if (connexion.lu.size() > ENTETE_MAX) {
            envoyer(connexion.socket, page_d_erreur(431, "Request Header Fields Too Large"));
            return true;
        }
    }
}

// Answers one request and, when it is a return meant for us, records it in retour_. Only the first
// line counts; the other header lines are not examined.
QByteArray ServeurDeRetour::servir(const QByteArray& entete) {
    qsizetype fin_ligne = entete.indexOf('\n');
    QByteArray ligne = fin_ligne < 0 ? entete : entete.first(fin_ligne);
    if (ligne.endsWith('\r')) ligne.chop(1);
    const QList<QByteArray> morceaux = ligne.split(' ');
    // A request line has exactly three parts, as in "GET /retour?code=A HTTP/1.1"; a stray space
    // makes four and is refused.
    if (morceaux.size() != 3 || !morceaux[2].startsWith("HTTP/") || morceaux[1].isEmpty()) {
        return page_d_erreur(400, "Bad Request");
    }
    if (morceaux[0] != "GET") return page_d_erreur(501, "Not Implemented");
    QByteArrayView cible(morceaux[1]);
    if (const qsizetype diese = cible.indexOf('#'); diese >= 0) cible = cible.first(diese);
    const qsizetype question = cible.indexOf('?');
    const QByteArrayView chemin = question < 0 ? cible : cible.first(question);
    // A browser may also ask for other paths, such as its icon; those get a 404 and leave the
    // recorded return untouched. This literal and the CHEMIN_RETOUR used by redirect_uri() must
    // name the same path.
    if (chemin.compare(QByteArrayView("/retour")) != 0) return page_d_erreur(404, "Not Found");
    const Requete r = lire_requete(question < 0 ? QByteArrayView() : cible.sliced(question + 1));
    // A return with another state, or with a code and no state, only raises `intrus`: code, state
    // and error keep their values. A return with neither state nor code, as in "?error=x", goes on
    // and is recorded.
    if (!attendu_.isEmpty() && r.state != attendu_ && (!r.state.isEmpty() || !r.code.isEmpty())) {
        retour_.intrus = true;
        return reponse_http(200, "OK", PAGE_IGNOREE);
    }
    retour_.code = r.code;
    retour_.state = r.state;
    retour_.erreur = r.error;
    return reponse_http(200, "OK", PAGE_RETOUR);
}

// Runs the server on the calling thread until a return, a cancellation or the deadline. The
// reference returned points into this object, so a caller that outlives the server has to copy it,
// as autoriser does.
const Retour& ServeurDeRetour::attendre(double secondes, const Annulation* annulation,
                                        const std::function<void()>& entre_deux) {
    // Closes the server on every way out, including an exception thrown by entre_deux. A server
    // therefore serves for one wait only.
    struct Fermeture {
        ServeurDeRetour& serveur;
        ~Fermeture() { serveur.fermer(); }
    } fermeture{*this};
    // The duration is cut down to whole periods. A NaN, an infinity, a negative value or less than
    // one period gives 0, and the loop is then not entered; the cap at 1e9 keeps the conversion to
    // an integer in range.
    const qint64 polls = std::isfinite(secondes) && secondes >= PERIODE_SECONDES
                             ? static_cast<qint64>(std::floor(std::min(secondes, 1e9) / PERIODE_SECONDES))
                             : 0;
    const qint64 fin = horloge_.monotone_ms() + polls * static_cast<qint64>(PERIODE_SECONDES * 1000);
    std::vector<pollfd> attentes;
    while (polls > 0 && ecoute_ >= 0 && !retour_.recu() && !(annulation && annulation->annulee())) {
        const qint64 maintenant = horloge_.monotone_ms();
        if (maintenant >= fin) break;
        // A connection that did not bring its whole request in time is dropped unanswered.
        std::erase_if(connexions_, [&](Connexion& c) {
            if (c.limite_ms > maintenant) return false;
            fermer_socket(c.socket);
            return true;
        });
        // The sleep ends at the nearest deadline but lasts 100 ms at most: with 40 ms left it is
        // 40, with 5000 left it is 100.
        qint64 prochaine = fin;
        for (const Connexion& c : connexions_) prochaine = std::min(prochaine, c.limite_ms);
        const int delai = static_cast<int>(std::clamp<qint64>(prochaine - maintenant, 0, TRANCHE_MS));

        attentes.clear();
        // When the table is full the listening socket is left out of the poll. Otherwise a
        // connection we will not accept would wake it at every turn and the loop would spin.
        const bool accueil = static_cast<int>(connexions_.size()) < CONNEXIONS_MAX;
        if (accueil) attentes.push_back(pollfd{ecoute_, POLLIN, 0});
        // 0 or 1, depending on whether the listening socket comes first. From there, entry
        // premiere + i belongs to connexions_[i], which holds only as long as connexions_ is not
        // changed before the reads below.
        const size_t premiere = attentes.size();
        for (const Connexion& c : connexions_) attentes.push_back(pollfd{c.socket, POLLIN, 0});
        const bool reveil = annulation && annulation->descripteur() >= 0;
        // Must stay the last entry, since it is looked up with back() after the poll.
        if (reveil) attentes.push_back(pollfd{annulation->descripteur(), POLLIN, 0});

        const int n = ::poll(attentes.data(), static_cast<nfds_t>(attentes.size()), delai);
        if (n < 0 && errno != EINTR) break;
        // Called at each turn that reaches this point, even when nothing arrived, so the caller
        // keeps a regular beat on its own thread.
        if (entre_deux) entre_deux();
        if (n <= 0) continue;
        if (reveil && attentes.back().revents != 0) break;
        // The connections already open first, one request at a time, then the new ones.
        std::vector<size_t> finies;
        // Finished connections are noted and not erased on the spot, because erasing would shift
        // the indexes shared with attentes. The loop stops as soon as a return has been received.
        for (size_t i = 0; i < connexions_.size() && !retour_.recu(); ++i) {
            if (attentes[premiere + i].revents == 0) continue;
            if (lire(connexions_[i])) finies.push_back(i);
        }
        // Erased from the highest index down: with 1 and 3 finished, removing 3 first leaves 1 in
        // place, whereas the other order would move 3 to 2.
        for (auto it = finies.rbegin(); it != finies.rend(); ++it) {
            fermer_socket(connexions_[*it].socket);
            connexions_.erase(connexions_.begin() + static_cast<std::ptrdiff_t>(*it));
        }
        // New connections are added last so as not to disturb the indexes above; they are read
        // from the next turn on. The clock is read again because serving may have taken time.
        if (accueil && attentes.front().revents != 0 && !retour_.recu()) accepter(horloge_.monotone_ms());
    }
    return retour_;
}

// --- The whole sign-in -----------------------------------------------------------------------

void ouvrir_navigateur(const QString& adresse) {
    // An address that fails this check is not handed to the system's opener, and the call returns
    // without an error.
    if (!config::adresse_sure(adresse)) return;
#if defined(Q_OS_MACOS)
    const QString programme = QStringLiteral("open");
    const QStringList arguments = {adresse};
#elif defined(Q_OS_WIN)
    const QString programme = QStringLiteral("rundll32");
    const QStringList arguments = {QStringLiteral("url.dll,FileProtocolHandler"), adresse};
#else
    const QString programme = QStringLiteral("xdg-open");
    const QStringList arguments = {adresse};
#endif
    if (QStandardPaths::findExecutable(programme).isEmpty()) throw HorsLigne(SANS_NAVIGATEUR);
    // The destructor of a QProcess kills a process that is still running, which is why this call
    // does not return before the opener has ended.
    QProcess ouvreur;
    ouvreur.setProcessChannelMode(QProcess::ForwardedChannels);
    heritage::rien_que_ses_canaux(ouvreur);
    ouvreur.start(programme, arguments);
    if (!ouvreur.waitForStarted(5000)) throw HorsLigne(SANS_NAVIGATEUR);
    // An opener that hands over to a browser usually ends quickly, and its exit code then tells
    // whether it worked. A crash or a non-zero code counts as having no browser.
    if (ouvreur.waitForFinished(5000)) {
        if (ouvreur.exitStatus() != QProcess::NormalExit || ouvreur.exitCode() != 0) throw HorsLigne(SANS_NAVIGATEUR);
        return;
    }
    // Still running: a browser kept in the foreground by the opener. This thread is never
    // waited for, and the process is not killed.
    ouvreur.waitForFinished(-1);
}

client::Jetons autoriser(client::ClientApi& client, const Json& oauth2, const QString& client_id, Ouvreur ouvrir,
                         double attente, const Annulation* annulation, const std::function<void()>& entre_deux,
                         const std::function<void(const QString&)>& sans_navigateur) {
    const Json& entree = valeurs::champ(oauth2, "autoriser");
    const QString adresse = valeurs::vide(entree) ? QString() : valeurs::texte(entree);
    const QString hote = config::hote(adresse);
    // Checked before any socket or thread exists. The test for an empty host is needed because two
    // unreadable addresses would otherwise compare as equal.
    if (!config::adresse_sure(adresse) || hote.isEmpty() || hote != config::hote(client.racine())) {
        throw ErreurApi(0, ADRESSE_REFUSEE);
    }
    const Pkce pkce = defi_pkce();
    const QString state = etat_aleatoire();

    // Declared outside the block so that the copy of the return and the redirect address outlive
    // the server; the exchange below needs both.
    Retour retour;
    QString redirect_uri;
    {
        ServeurDeRetour serveur(state);  // closed on every way out of this block
        redirect_uri = serveur.redirect_uri();
        const QString url = url_autorisation(oauth2, client_id, redirect_uri, pkce.challenge, state);
        // Set by the opener's thread when no browser could be opened; read between two polls.
        auto echec = std::make_shared<std::atomic<bool>>(false);
        // The thread is detached and may outlive this call, so url and echec are captured by
        // value; the shared pointer keeps the flag alive for whichever side ends last.
        if (ouvrir) {
            // The opener may block (a browser that starts, a test playing the person): it gets
            // a thread of its own, never joined. Its failure is logged and told to the wait.
            std::thread([ouvrir = std::move(ouvrir), url, echec] {
                ::pthread_setname_np(::pthread_self(), "mirevo-navigat");
                journal::executer_le_fil(QStringLiteral("ouverture du navigateur"), [&] {
                    // The failure is caught here because the person waiting is on another thread:
                    // the flag carries the news there, and the log keeps the detail.
                    try {
                        ouvrir(url);
                    } catch (const std::exception& e) {
                        echec->store(true);
                        journal::erreur(journal::mirevo_bureau(),
                                        QStringLiteral("Ouverture du navigateur impossible : ") +
                                            QString::fromUtf8(e.what()));
                    }
                });
            }).detach();
        }
        // Makes sure sans_navigateur is told once and not at every poll. The wait goes on
        // afterwards, so the address can still be opened by other means.
        bool echec_dit = false;
        const std::function<void()> entre = [&] {
            if (!echec_dit && echec->load()) {
                echec_dit = true;
                if (sans_navigateur) sans_navigateur(url);
            }
            if (entre_deux) entre_deux();
        };
        retour = serveur.attendre(attente, annulation, entre);
        serveur.fermer();
    }

    // Comes before the error is looked at, so a message attached to another request's state is not
    // shown as this one's refusal. An empty state passes here and is settled further down.
    if (!retour.state.isEmpty() && retour.state != state) throw ErreurApi(400, ETAT_DIFFERENT);
    if (!retour.erreur.isEmpty()) {
        // The text comes from the query, so it is cut to 80 characters before being shown.
        throw ErreurApi(400,
                        QStringLiteral("L'instance a refusé l'autorisation : ") + valeurs::debut(retour.erreur, 80));
    }
    if (retour.code.isEmpty()) {
        // The order decides which reason is given: after a foreign return, even a later
        // cancellation or timeout is reported as a state mismatch.
        if (retour.intrus) throw ErreurApi(400, ETAT_DIFFERENT);
        if (annulation && annulation->annulee()) throw HorsLigne(ANNULEE);
        throw HorsLigne(SANS_REPONSE);
    }
    // Catches what the first test let through: a code that came with no state at all.
    if (retour.state != state) throw ErreurApi(400, ETAT_DIFFERENT);
    // The redirect address and the verifier are the ones used to build the authorization URL; a
    // fresh value of either would make the server refuse the code.
    client::Jetons paire = echanger(client, oauth2, client_id, retour.code, pkce.verifier, redirect_uri);
    // The client signed in through OAuth refreshes its pairs of that type by the refresh grant.
    client.rafraichir_oauth = rafraichir;
    // Reached only after a successful exchange, so a failed sign-in leaves the client's refresh
    // hook as it was. This function does not install the pair itself; it hands it to the caller.
    return paire;
}

}  // namespace api::oauth
