/*
 * Fetches an address over HTTP or HTTPS with libcurl and returns either a status with its body or
 * a kind of failure. Session::obtenir loops over the redirects: admise judges each address,
 * Prive::echanger runs one exchange, and the target it reports becomes the next address. During an
 * exchange curl calls sur_entete and sur_donnees, which fill a Reception on the stack; the driving
 * loop reads its silence clock to decide when to give up. The curl handles and the header list
 * live as long as the session, so exchanges can share connections.
 */
#include "ui/kit/telechargement.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include <sys/socket.h>

namespace telechargement {

namespace {

// The global set-up must run once before any handle is made, even when sessions are created on
// several threads at the same time.
void initialiser_curl() {
    static std::once_flag fait;
    std::call_once(fait, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Curl's sockets are the workstation's own: no program it starts inherits them.
curl_socket_t socket_a_soi(void*, curlsocktype, curl_sockaddr* adresse) {
    // The flag is given at creation, so there is no moment between opening the socket and marking
    // it when a child process could inherit it.
    return ::socket(adresse->family, adresse->socktype | SOCK_CLOEXEC, adresse->protocol);
}

// What one request collects while curl runs it.
struct Reception {
    qint64 plafond = api::client::PLAFOND_IMAGE;
    QByteArray corps;
    // Set just before a callback returns 0; echanger reads it to tell the cap from curl's other
    // failures.
    bool trop = false;
    QElapsedTimer silence;  // since bytes last moved
    bool recu = false;      // a header or a body byte arrived
};

// Says whether a header line announces a body over the cap. With a cap of 1000, "Content-Length:
// 1001" is too much and 1000 is not. A line that is not a plain decimal length answers false, and
// the count in sur_donnees still applies.
bool annonce_trop(const QByteArray& ligne, qint64 plafond) {
    const qsizetype deux_points = ligne.indexOf(':');
    if (deux_points < 0) return false;
    if (ligne.left(deux_points).trimmed().toLower() != "content-length") return false;
    const QByteArray valeur = ligne.mid(deux_points + 1).trimmed();
    if (valeur.isEmpty() || !std::all_of(valeur.begin(), valeur.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    // Longer than the cap's own digits is larger than the cap, whatever it reads as.
    if (valeur.size() > 18) return true;
    // At most 18 digits remain here, which fits a qint64 without overflow.
    return valeur.toLongLong() > plafond;
}

// Curl calls this once per header line. Returning a number other than the bytes received makes
// curl stop the transfer, which is how the cap cuts it before the body.
size_t sur_entete(char* donnees, size_t taille, size_t nombre, void* utilisateur) {
    auto* r = static_cast<Reception*>(utilisateur);
    const size_t n = taille * nombre;
    r->silence.restart();
    r->recu = true;
    const QByteArray ligne(donnees, static_cast<qsizetype>(n));
    // A new status line (after an interim answer) starts the headers again.
    if (ligne.startsWith("HTTP/")) r->corps.clear();
    if (annonce_trop(ligne, r->plafond)) {
        r->trop = true;
        return 0;
    }
    return n;
}

// The sum is tested before the append, so corps never grows beyond plafond; a body of exactly
// plafond bytes is accepted.
size_t sur_donnees(char* donnees, size_t taille, size_t nombre, void* utilisateur) {
    auto* r = static_cast<Reception*>(utilisateur);
    const size_t n = taille * nombre;
    r->silence.restart();
    r->recu = true;
    // Counted after decoding: curl hands over the decoded bytes.
    if (r->corps.size() + static_cast<qint64>(n) > r->plafond) {
        r->trop = true;
        return 0;
    }
    r->corps.append(donnees, static_cast<qsizetype>(n));
    return n;
}

// Sorts curl's codes into network trouble, reported as injoignable, and the rest, which echanger
// reports as refuse.
bool injoignable(CURLcode rc) {
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_BAD_CONTENT_ENCODING: return true;
    default: return false;
    }
}

}  // namespace

bool vers_la_boucle_locale(const QByteArray& url) {
    const QUrl u(QString::fromUtf8(url));
    const QString hote = u.host().toLower();
    if (hote == QLatin1String("localhost")) return true;
    if (hote == QLatin1String("::1")) return true;
    const QStringList parties = hote.split(QLatin1Char('.'));
    if (parties.size() != 4 || parties.front() != QLatin1String("127")) return false;
    for (const QString& p : parties) {
        bool nombre = false;
        const int valeur = p.toInt(&nombre);
        if (!nombre || valeur < 0 || valeur > 255 || p.isEmpty()) return false;
    }
    return true;
}

bool admise(const QByteArray& url, bool https_seulement) {
    const QByteArray bas = url.toLower();
    if (bas.startsWith("https://")) return true;
    if (!bas.startsWith("http://")) return false;
    return !https_seulement || vers_la_boucle_locale(url);
}

struct Session::Prive {
    Reglages reglages;
    CURL* poignee = nullptr;
    CURLM* pilote = nullptr;
    // Curl keeps a pointer to this list instead of copying it, so it must outlive the handle's use
    // of it.
    curl_slist* entetes = nullptr;

    // One exchange, no redirect followed; the status and body, or the failure.
    Issue echanger(const QByteArray& url, QByteArray& suivante);
};

// Fills suivante with the redirect's target, or leaves it empty when the answer is final. An HTTP
// error such as 404 is no failure here: it comes back as a status with its body.
Issue Session::Prive::echanger(const QByteArray& url, QByteArray& suivante) {
    Issue issue;
    Reception r;
    r.plafond = reglages.plafond;
    r.silence.start();
    const auto delai_ms = static_cast<qint64>(reglages.delai * 1000.0);
    curl_easy_setopt(poignee, CURLOPT_URL, url.constData());
    curl_easy_setopt(poignee, CURLOPT_HEADERDATA, &r);
    curl_easy_setopt(poignee, CURLOPT_WRITEDATA, &r);
    // Driven step by step so that a silence of `delai` ends the transfer within a tenth of a
    // second: connecting is bounded by curl, every later silence here.
    curl_multi_add_handle(pilote, poignee);
    bool abandonne = false;
    // Until the connection is ready, curl's own connect time-out applies; the silence clock then
    // restarts so that the time spent connecting is not counted as silence.
    bool relie = false;
    int actifs = 1;
    while (actifs > 0) {
        if (curl_multi_perform(pilote, &actifs) != CURLM_OK) {
            abandonne = true;
            break;
        }
        if (actifs == 0) break;
        if (!relie) {
            curl_off_t pret = 0;
            curl_easy_getinfo(poignee, CURLINFO_PRETRANSFER_TIME_T, &pret);
            if (pret > 0 || r.recu) {
                relie = true;
                r.silence.restart();
            }
        } else if (r.silence.elapsed() > delai_ms) {
            abandonne = true;
            break;
        }
        // Waits for activity for 100 ms at most, so the silence test above runs about ten times a
        // second even when nothing arrives.
        curl_multi_poll(pilote, nullptr, 0, 100, nullptr);
    }
    CURLcode rc = CURLE_OPERATION_TIMEDOUT;
    int restants = 0;
    while (CURLMsg* message = curl_multi_info_read(pilote, &restants)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == poignee) rc = message->data.result;
    }
    if (abandonne) rc = CURLE_OPERATION_TIMEDOUT;
    long statut = 0;
    curl_easy_getinfo(poignee, CURLINFO_RESPONSE_CODE, &statut);
    char* ailleurs = nullptr;
    curl_easy_getinfo(poignee, CURLINFO_REDIRECT_URL, &ailleurs);
    // The address belongs to curl, so it is copied before the handle is used again.
    suivante = ailleurs && statut >= 300 && statut < 400 ? QByteArray(ailleurs) : QByteArray();
    curl_multi_remove_handle(pilote, poignee);
    // Tested first: the callback that stopped the transfer also leaves an error in rc, which would
    // otherwise be reported as refuse.
    if (r.trop) {
        issue.echec = Echec::trop_volumineux;
    } else if (rc != CURLE_OK) {
        issue.echec = injoignable(rc) ? Echec::injoignable : Echec::refuse;
    } else {
        issue.statut = statut;
        issue.corps = std::move(r.corps);
    }
    return issue;
}

// Sets what stays the same for every exchange; echanger adds the address and the two data
// pointers. If curl gives no handle the constructor returns early and obtenir answers refuse.
Session::Session(Reglages reglages) : prive_(std::make_unique<Prive>()) {
    initialiser_curl();
    prive_->reglages = std::move(reglages);
    prive_->poignee = curl_easy_init();
    prive_->pilote = curl_multi_init();
    CURL* c = prive_->poignee;
    if (!c) return;
    const Reglages& r = prive_->reglages;
    const auto delai_ms = static_cast<long>(r.delai * 1000.0);
    // Keeps curl from using signals for its time-outs, which is unsuitable in a process with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &socket_a_soi);
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects stay in the hands of obtenir, which must judge each target before any request goes
    // to it.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
#if defined(_WIN32)
    curl_easy_setopt(c, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
    if (r.decodages) curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");  // every encoding curl decodes
    if (!r.agent.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERAGENT, r.agent.constData());
        prive_->entetes = curl_slist_append(prive_->entetes, "Accept:");  // curl's own, left out
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, prive_->entetes);
    }
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, delai_ms);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &sur_entete);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &sur_donnees);
}

// The header list goes last, because the handle points to it until it is cleaned up.
Session::~Session() {
    if (prive_->pilote) curl_multi_cleanup(prive_->pilote);
    if (prive_->poignee) curl_easy_cleanup(prive_->poignee);
    if (prive_->entetes) curl_slist_free_all(prive_->entetes);
}

// sauts counts the redirects already followed. With max_redirections at 1, A to B is followed and
// a further redirect from B to C is refused; at 0 the first redirect is refused.
Issue Session::obtenir(const QByteArray& url) {
    Issue issue;
    if (!prive_->poignee || !prive_->pilote) {
        issue.echec = Echec::refuse;
        return issue;
    }
    QByteArray adresse = url;
    for (long sauts = 0;; ++sauts) {
        if (!admise(adresse, prive_->reglages.https_seulement)) {
            issue = Issue{};
            issue.echec = Echec::refuse;
            return issue;
        }
        QByteArray suivante;
        issue = prive_->echanger(adresse, suivante);
        if (issue.echec != Echec::aucun || suivante.isEmpty()) return issue;
        if (sauts >= prive_->reglages.max_redirections) {
            // Starts from a blank Issue so that the redirect's own status and body are not
            // returned with the refusal.
            issue = Issue{};
            issue.echec = Echec::refuse;
            return issue;
        }
        adresse = suivante;
    }
}

Issue telecharger(const QByteArray& url, const Reglages& reglages) {
    Session session(reglages);
    return session.obtenir(url);
}

}  // namespace telechargement
