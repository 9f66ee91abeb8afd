/*
 * Carries the program's HTTP requests over libcurl, or over a replacement transport, and builds
 * the signed-in API client on top. A call goes from ClientApi::appel through the waiting hook to
 * recevoir, which prepares a Requete and runs it alone on its Http handle; the callbacks fill a
 * Transfert and the outcome becomes a Reponse or an exception. Cuts reach a running exchange at
 * three levels, the handle, the thread and the whole program, by a mark it tests and by shutting
 * its sockets down. A client and its copies share one Session, hence one token pair and one
 * refresh at a time, but each has its own handle.
 */
#include "api/client.h"

#include "api/liaison.h"
#include "socle/url.h"
#include "socle/valeurs.h"
#include "stockage/config.h"

#include <QScopeGuard>
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/socket.h>

namespace api::client {

// --- Network numbers and the waiting hook ----------------------------------------------------

Delais delais() { return Delais{}; }

// The connection keeps its own limit, while the three other waits all take the longer-lived stream
// value, since a stream may stay silent between two lines.
Delais delais_flux() {
    return Delais{DELAI_CONNEXION_SECONDES, DELAI_FLUX_SECONDES, DELAI_FLUX_SECONDES, DELAI_FLUX_SECONDES};
}

namespace {

// A function-local static, built on first use, so a hook may be set even while other statics are
// still being initialised.
std::mutex& garde_attente() {
    static std::mutex m;
    return m;
}

Attente& attente_posee() {
    static Attente a;
    return a;
}

}  // namespace

// Runs the request on the calling thread, which blocks until it ends. This is the hook
// attente_actuelle falls back on when none has been set.
void sur_place(const std::function<void()>& fonction) { fonction(); }

// --- Who hears whether requests reach the instance -------------------------------------------

namespace {

// Numbers come from `dernier`, which only grows, so the number of a removed observer is not given
// out again and a late ne_plus_observer cannot remove somebody else's.
struct Observateurs {
    std::mutex garde;
    int dernier = 0;
    std::vector<std::pair<int, ObservateurDeLiaison>> liste;
};

Observateurs& observateurs() {
    static Observateurs o;
    return o;
}

}  // namespace

// The returned number is the only way to remove the observer later. The first one is 1, so 0 can
// stand for "not observing" on the caller's side.
int observer_la_liaison(ObservateurDeLiaison observateur) {
    Observateurs& o = observateurs();
    std::lock_guard garde(o.garde);
    o.liste.emplace_back(++o.dernier, std::move(observateur));
    return o.dernier;
}

// An unknown or already removed number changes nothing.
void ne_plus_observer(int numero) {
    Observateurs& o = observateurs();
    std::lock_guard garde(o.garde);
    std::erase_if(o.liste, [numero](const auto& paire) { return paire.first == numero; });
}

// The list is copied under the lock and the observers are called after its release, so an observer
// may add or remove observers without blocking itself. The price is that one removed by another
// thread meanwhile can still be called one last time. They run on the thread that made the
// request.
void dire_la_liaison(const ClientApi* client, bool repondu) {
    std::vector<ObservateurDeLiaison> a_appeler;
    {
        Observateurs& o = observateurs();
        std::lock_guard garde(o.garde);
        for (const auto& paire : o.liste) a_appeler.push_back(paire.second);
    }
    for (const ObservateurDeLiaison& observateur : a_appeler)
        if (observateur) observateur(client, repondu);
}

void poser_l_attente(Attente fonction) {
    std::lock_guard verrou(garde_attente());
    attente_posee() = std::move(fonction);
}

void attendre_la_requete(const std::function<void()>& requete) { attente_actuelle()(requete); }

// Returns a copy, so the lock is free again before the hook runs: a long wait in one request does
// not stop poser_l_attente or other requests. An empty hook counts as none.
Attente attente_actuelle() {
    std::lock_guard verrou(garde_attente());
    if (attente_posee()) return attente_posee();
    return Attente(&sur_place);
}

// --- The transport ---------------------------------------------------------------------------

namespace {

bool meme_nom(const QByteArray& a, const char* b) { return a.compare(QByteArray(b), Qt::CaseInsensitive) == 0; }

}  // namespace

// What a handle owns behind Http. `garde` is held for a whole exchange, whereas `prises_garde` is
// held only for moments, which lets another thread cut an exchange without waiting for it to
// finish.
struct Http::Etat {
    std::timed_mutex garde;
    CURL* curl = nullptr;
    // The sockets this handle opened and has not closed yet (its connections, kept alive), and
    // the count of the cuts asked so far: an exchange is cut when it changes under it.
    std::mutex prises_garde;
    std::set<curl_socket_t> prises;
    std::atomic<unsigned> coupures{0};
    Etat();
    ~Etat();
    Etat(const Etat&) = delete;
    Etat& operator=(const Etat&) = delete;
};

// Shared through a shared_ptr by the copies of a Coupe. Nothing sets `coupee` back to false: once
// cut, it refuses later exchanges too, and new work needs a new Coupe.
struct Coupe::Etat {
    std::atomic<bool> coupee{false};
    std::mutex garde;
    std::set<Http::Etat*> en_cours;  // the handles in an exchange under this cut now
};

namespace {

// Every live handle, for the cut of the program's end. Never destroyed: a handle may outlive the
// statics of this file.
struct Registre {
    std::mutex garde;
    std::set<Http::Etat*> etats;
    std::atomic<bool> tout_coupe{false};
};

Registre& registre() {
    static auto* r = new Registre;
    return *r;
}

// The innermost cut in force on this thread, or null. The pointer does not own its target, so a
// Coupe must outlive the SousCoupe made from it.
thread_local Coupe::Etat* coupe_du_fil = nullptr;

// Shuts down every connection of the handle and marks the exchange under way as cut: curl's wait
// on the socket returns at once.
void couper_l_etat(Http::Etat& etat) {
    // The count moves before the sockets are shut down: when curl wakes on a dead socket,
    // coupe_demandee already answers true and the failure is reported as an interruption, not as a
    // network fault.
    etat.coupures.fetch_add(1);
    std::lock_guard garde(etat.prises_garde);
    // Shut down, not closed: the descriptors stay curl's, which closes them through
    // fermer_la_prise. Idle kept-alive connections are shut down too, so a later exchange has to
    // open a new one.
    for (const curl_socket_t prise : etat.prises) ::shutdown(prise, SHUT_RDWR);
}

const QString INTERROMPU = QStringLiteral("L'échange avec l'établissement a été interrompu.");

}  // namespace

Http::Etat::Etat() {
    Registre& r = registre();
    std::lock_guard garde(r.garde);
    r.etats.insert(this);
}

// Leaves the registry first, so that tout_couper cannot reach a handle being destroyed. The curl
// cleanup comes after and still calls fermer_la_prise on this object, whose socket set is alive
// until the body ends.
Http::Etat::~Etat() {
    {
        Registre& r = registre();
        std::lock_guard garde(r.garde);
        r.etats.erase(this);
    }
    if (curl) curl_easy_cleanup(curl);
}

Coupe::Coupe() : etat(std::make_shared<Etat>()) {}

// The mark is set before the list is walked. An exchange that enters the list after the walk then
// finds the mark in its own checks, and one already listed has its sockets shut down, so neither
// slips through.
void Coupe::couper() const {
    etat->coupee.store(true);
    std::lock_guard garde(etat->garde);
    for (Http::Etat* e : etat->en_cours) couper_l_etat(*e);
}

bool Coupe::coupee() const { return etat->coupee.load(); }

// Must stand on the thread that runs echanger, which reads the pointer there. When nested, only
// the innermost cut applies to an exchange, and the destructor puts the outer one back; they must
// therefore end in reverse order.
SousCoupe::SousCoupe(const Coupe& coupe) : precedente_(coupe_du_fil) { coupe_du_fil = coupe.etat.get(); }

SousCoupe::~SousCoupe() { coupe_du_fil = static_cast<Coupe::Etat*>(precedente_); }

// Final for the process: nothing lowers the mark, so later exchanges on any handle, new ones
// included, fail at once with HorsLigne.
void tout_couper() {
    Registre& r = registre();
    r.tout_coupe.store(true);
    std::lock_guard garde(r.garde);
    for (Http::Etat* e : r.etats) couper_l_etat(*e);
}

bool tout_coupe() { return registre().tout_coupe.load(); }

// Cuts only the exchange under way. The next one notes the new count at its start and runs
// normally, unlike after Coupe::couper or tout_couper.
void Http::couper() { couper_l_etat(*etat_); }

namespace {

// curl's global setup has to happen once before any handle is made; call_once makes a second
// thread wait until the first has finished it.
void initialiser_curl() {
    static std::once_flag fait;
    std::call_once(fait, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What one exchange collects while curl runs it.
struct Transfert {
    qint64 plafond = PLAFOND_JSON;
    const std::function<bool(const char*, size_t)>* morceau = nullptr;  // streaming: chunks go here
    Reponse reponse;
    qint64 total = 0;
    bool trop = false;
    bool arrete = false;
    std::exception_ptr echec;
    // A refusal, 400 and above, is not streamed even when chunks were asked for: its body is
    // gathered under the cap, so the caller can read the reason and the chunk function never sees
    // an error page.
    bool en_flux() const { return morceau != nullptr && reponse.statut < 400; }
    // The cuts that apply: the handle's (counted from the exchange's start), the thread's, the
    // program's.
    Http::Etat* etat = nullptr;
    // Copy of the handle's count at the start of the exchange. If it was 3 and a cut makes it 4,
    // this exchange is cut; one starting afterwards notes 4 and is not.
    unsigned coupures = 0;
    Coupe::Etat* coupe = nullptr;
    bool coupe_demandee() const {
        return registre().tout_coupe.load() || (coupe && coupe->coupee.load()) ||
               (etat && etat->coupures.load() != coupures);
    }
};

// Called by curl for each new connection. Returning CURL_SOCKET_BAD makes the connection fail, so
// a cut that falls before connecting opens nothing.
curl_socket_t ouvrir_la_prise(void* donnees, curlsocktype, curl_sockaddr* adresse) {
    auto* t = static_cast<Transfert*>(donnees);
    if (t->coupe_demandee()) return CURL_SOCKET_BAD;
    const curl_socket_t prise = ::socket(adresse->family, adresse->socktype | SOCK_CLOEXEC, adresse->protocol);
    if (prise != CURL_SOCKET_BAD) {
        std::lock_guard garde(t->etat->prises_garde);
        t->etat->prises.insert(prise);
    }
    return prise;
}

// The descriptor leaves the set before it is closed. The system may reuse its number at once, and
// a cut still finding it there would shut down an unrelated socket.
int fermer_la_prise(void* donnees, curl_socket_t prise) {
    auto* etat = static_cast<Http::Etat*>(donnees);
    {
        std::lock_guard garde(etat->prises_garde);
        etat->prises.erase(prise);
    }
    return ::close(prise);
}

// curl calls this regularly during a transfer, and a non-zero result aborts it. It covers the
// moments when there is no socket to shut down, such as name resolution.
int suivre_le_transfert(void* donnees, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfert*>(donnees)->coupe_demandee() ? 1 : 0;
}

// The handle counted in the thread's cut while its exchange runs.
struct DansLaCoupe {
    Coupe::Etat* coupe;
    Http::Etat* etat;
    DansLaCoupe(Coupe::Etat* c, Http::Etat* e) : coupe(c), etat(e) {
        if (!coupe) return;
        std::lock_guard garde(coupe->garde);
        coupe->en_cours.insert(etat);
    }
    ~DansLaCoupe() {
        if (!coupe) return;
        std::lock_guard garde(coupe->garde);
        coupe->en_cours.erase(etat);
    }
    DansLaCoupe(const DansLaCoupe&) = delete;
    DansLaCoupe& operator=(const DansLaCoupe&) = delete;
};

// A Content-Length of decimal digits only that announces more than the cap.
bool annonce_trop(const QByteArray& valeur, qint64 plafond) {
    // An empty or non-numeric value announces nothing; the bytes themselves are then counted in
    // sur_donnees.
    if (valeur.isEmpty()) return false;
    for (const char c : valeur) {
        if (c < '0' || c > '9') return false;
    }
    // Leading zeros are skipped but the last digit is kept, so "000" is read as "0" and "0012" as
    // "12".
    qsizetype debut = 0;
    while (debut < valeur.size() - 1 && valeur[debut] == '0') ++debut;
    // Eighteen digits always fit in a qint64, whose maximum has nineteen. Anything longer is
    // called too big without being converted, which avoids an overflow.
    if (valeur.size() - debut > 18) return true;
    return valeur.mid(debut).toLongLong() > plafond;
}

// Receives one header line per call. Returning fewer bytes than were given makes curl abort, which
// is how an oversized announcement stops the download before its body; `trop` then tells echanger
// the real reason.
size_t sur_entete(char* donnees, size_t taille, size_t nombre, void* utilisateur) {
    auto* t = static_cast<Transfert*>(utilisateur);
    const size_t n = taille * nombre;
    QByteArray ligne(donnees, static_cast<qsizetype>(n));
    while (!ligne.isEmpty() && (ligne.endsWith('\n') || ligne.endsWith('\r'))) ligne.chop(1);
    if (ligne.startsWith("HTTP/")) {
        // A new answer begins (an interim 1xx is followed by the final one).
        const QList<QByteArray> mots = ligne.split(' ');
        // "HTTP/1.1 200 OK" gives 200, and so does "HTTP/2 200". The headers of an earlier interim
        // answer are dropped next, so only the final answer's remain.
        t->reponse.statut = mots.size() > 1 ? mots[1].toInt() : 0;
        t->reponse.entetes.clear();
        return n;
    }
    const qsizetype deux_points = ligne.indexOf(':');
    if (ligne.isEmpty() || deux_points <= 0) return n;
    QByteArray nom = ligne.left(deux_points).trimmed();
    QByteArray valeur = ligne.mid(deux_points + 1).trimmed();
    // The announced length is that of the body as sent, perhaps compressed. This is an early exit
    // only: sur_donnees counts again what curl hands over after decoding.
    if (!t->en_flux() && meme_nom(nom, "content-length") && annonce_trop(valeur, t->plafond)) {
        t->trop = true;
        return 0;
    }
    t->reponse.entetes.emplace_back(std::move(nom), std::move(valeur));
    return n;
}

// Either passes a chunk on or gathers it under the cap. Returning 0 aborts the transfer, and one
// of `arrete`, `echec` or `trop` records why, because curl itself reports only a write error.
size_t sur_donnees(char* donnees, size_t taille, size_t nombre, void* utilisateur) {
    auto* t = static_cast<Transfert*>(utilisateur);
    const size_t n = taille * nombre;
    if (t->en_flux()) {
        try {
            if (!(*t->morceau)(donnees, n)) {
                t->arrete = true;
                return 0;
            }
        } catch (...) {
            t->echec = std::current_exception();
            return 0;
        }
        return n;
    }
    t->total += static_cast<qint64>(n);
    // Tested before the append, so the body in memory never goes over the cap, even when a small
    // compressed answer swells as it is decoded.
    if (t->total > t->plafond) {
        t->trop = true;
        return 0;
    }
    t->reponse.corps.append(donnees, static_cast<qsizetype>(n));
    return n;
}

// Joins with "&" when the address already has a query: "/notes?a=1" with b=2 gives
// "/notes?a=1&b=2".
QString avec_requete(const QString& url, const Params& params) {
    if (params.empty()) return url;
    return url + (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
           QString::fromLatin1(encoder(params));
}

// The request as it goes on the wire: full address, headers with the body's type, body.
Requete preparer(const QString& methode, const QString& url, const Options& options) {
    Requete r;
    r.methode = methode;
    r.url = avec_requete(url, options.params);
    r.entetes = options.entetes;
    // JSON wins if both kinds of body are given. With neither, the body stays empty and no type is
    // announced.
    if (options.json) {
        r.corps = json::octets(json::compact(*options.json));
        r.entetes.emplace_back(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    } else if (options.formulaire) {
        r.corps = encoder(*options.formulaire);
        r.entetes.emplace_back(QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded"));
    }
    return r;
}

// curl has already decoded and reassembled the body, so these headers would describe bytes the
// caller does not hold.
void retirer_entetes_de_transport(Reponse& r) {
    std::erase_if(r.entetes, [](const auto& e) {
        return meme_nom(e.first, "content-encoding") || meme_nom(e.first, "content-length") ||
               meme_nom(e.first, "transfer-encoding");
    });
}

// A replacement transport's answer goes through the same caps as the network's.
void echanger_remplacant(const Transport& transport, const Requete& requete, Transfert& t) {
    Reponse r = transport(requete);
    t.reponse.statut = r.statut;
    t.reponse.entetes = std::move(r.entetes);
    if (!t.en_flux() && annonce_trop(t.reponse.entete("Content-Length"), t.plafond)) {
        throw TropVolumineux(t.plafond);
    }
    if (t.en_flux()) {
        if (!r.corps.isEmpty() && !(*t.morceau)(r.corps.constData(), static_cast<size_t>(r.corps.size()))) {
            t.arrete = true;
        }
        return;
    }
    if (r.corps.size() > t.plafond) throw TropVolumineux(t.plafond);
    t.reponse.corps = std::move(r.corps);
}

// curl takes whole seconds here and reads 0 as "no limit". Rounding up with a floor of 1 keeps the
// limit in force: 0.8 becomes 1 and 2.1 becomes 3.
long secondes(double s) { return std::max(1L, static_cast<long>(std::ceil(s))); }

// Curl's sockets are the workstation's own: no program it starts inherits them.
curl_socket_t socket_a_soi(void*, curlsocktype, curl_sockaddr* adresse) {
    return ::socket(adresse->family, adresse->socktype | SOCK_CLOEXEC, adresse->protocol);
}

// Runs one exchange and turns its end into a return or an exception. A return does not mean
// success: a 4xx or 5xx answer returns normally and is judged by the caller. The caller must hold
// the handle's `garde`, as echanger_seul does.
void echanger(Http& http, Http::Etat& etat, const Requete& requete, const Delais& d, Transfert& t) {
    t.etat = &etat;
    // Read before the first test: a cut arriving from here on changes the count and is seen, while
    // earlier cuts of this handle are ignored.
    t.coupures = etat.coupures.load();
    t.coupe = coupe_du_fil;
    if (t.coupe_demandee()) throw HorsLigne(INTERROMPU);
    if (http.transport) {
        echanger_remplacant(http.transport, requete, t);
        return;
    }
    initialiser_curl();
    if (!etat.curl) {
        etat.curl = curl_easy_init();
        if (!etat.curl) throw HorsLigne(QStringLiteral("La connexion réseau n'a pas pu être préparée."));
    }
    CURL* c = etat.curl;
    curl_easy_reset(c);  // keeps the open connections
    char erreur[CURL_ERROR_SIZE] = {0};
    const QByteArray url = requete.url.toUtf8();
    const QByteArray methode = requete.methode.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erreur);
    // Without this, curl may use signals for its timeouts, which is not sound in a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &socket_a_soi);
    // A redirect is returned as the 3xx answer it is, so the request's headers, the token among
    // them, are not sent on to an address the server chose.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
#if defined(_WIN32)
    curl_easy_setopt(c, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");  // every encoding curl decodes
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(d.connexion * 1000.0));
    // Fewer than 1 byte per second during the time below counts as a timeout. There is no limit on
    // the total duration: a long download that keeps moving is not stopped.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, secondes(std::max(d.lecture, d.ecriture)));
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &sur_entete);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &sur_donnees);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &ouvrir_la_prise);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &t);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, &fermer_la_prise);
    // Unlike the other callback data, this stays set after the exchange: kept-alive connections
    // are closed later, during another exchange or the cleanup, and must still find the handle's
    // socket set.
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, &etat);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &suivre_le_transfert);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    // The progress callback is called only when this is 0.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

    curl_slist* liste = nullptr;
    for (const auto& [nom, valeur] : requete.entetes) {
        liste = curl_slist_append(liste, (nom + QStringLiteral(": ") + valeur).toUtf8().constData());
    }
    // A name with nothing after the colon removes the header curl would add itself. Without this,
    // a large body could wait for the server's "100 Continue" before leaving.
    liste = curl_slist_append(liste, "Expect:");
    const bool sans_corps_type =
        requete.corps.isEmpty() && std::none_of(requete.entetes.begin(), requete.entetes.end(), [](const auto& e) {
            return e.first.compare(QStringLiteral("Content-Type"), Qt::CaseInsensitive) == 0;
        });
    // With no body and no type given, this removes the form type curl puts on a POST by default.
    if (sans_corps_type) liste = curl_slist_append(liste, "Content-Type:");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, liste);

    if (methode == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else if (methode == "HEAD") {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    } else {
        // Every other verb carries its body, or a Content-Length of 0.
        if (methode != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, methode.constData());
        // The explicit size lets a body contain zero bytes and makes an empty one go out as length
        // 0. curl does not copy the body on the next line, so `requete` must live until the
        // transfer ends.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(requete.corps.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, requete.corps.constData());
    }

    CURLcode rc;
    {
        const DansLaCoupe dans_la_coupe(t.coupe, &etat);
        rc = curl_easy_perform(c);
    }
    // Detached before it is freed, so the handle, kept for the next exchange, holds no pointer to
    // a dead list. The error buffer, a local array, is detached for the same reason.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(liste);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    // The transfer's own data, gone with this frame: no later callback may see it.
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, nullptr);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, nullptr);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 1L);
    // The order of these tests matters: a callback that stops the transfer also makes curl report
    // an error, so the recorded reasons have to be looked at before the plain curl code.
    if (t.echec) std::rethrow_exception(t.echec);
    // Whether the request had gone out to a server that took the connection.
    long envoyes = 0;
    // Above 0 means request bytes were sent, so the server may have acted on them. That is what
    // separates SansReponse, outcome unknown, from HorsLigne, where nothing was sent.
    if (rc != CURLE_OK && curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &envoyes) != CURLE_OK) envoyes = 0;
    // A cut that comes after curl has succeeded changes nothing: the complete answer is returned.
    if (rc != CURLE_OK && t.coupe_demandee()) {
        if (envoyes > 0) throw SansReponse(INTERROMPU);
        throw HorsLigne(INTERROMPU);
    }
    if (t.trop) throw TropVolumineux(t.plafond);
    // The caller's own chunk function asked to stop, so curl's write error is a normal end here.
    if (t.arrete) return;
    if (rc != CURLE_OK) {
        const QString texte =
            erreur[0] ? QString::fromUtf8(erreur).trimmed() : QString::fromUtf8(curl_easy_strerror(rc));
        if (rc == CURLE_PARTIAL_FILE || rc == CURLE_GOT_NOTHING || rc == CURLE_RECV_ERROR || rc == CURLE_SEND_ERROR)
            throw Coupure(QStringLiteral("L'établissement ne répond pas (%1).").arg(texte));
        if (rc == CURLE_OPERATION_TIMEDOUT && envoyes > 0)
            throw SansReponse(QStringLiteral("L'établissement ne répond pas (%1).").arg(texte));
        throw HorsLigne(QStringLiteral("L'établissement ne répond pas (%1).").arg(texte));
    }
}

// One exchange at a time on a handle; a second caller waits for it at most `attente`.
void echanger_seul(Http& http, Http::Etat& etat, const Requete& requete, const Delais& d, Transfert& t) {
    // An attente of 0.2 gives 200 ms. The wait covers only the handle's lock; the transfer's own
    // limits start after it.
    const auto attente = std::chrono::milliseconds(static_cast<qint64>(d.attente * 1000.0));
    std::unique_lock<std::timed_mutex> verrou(etat.garde, attente);
    if (!verrou.owns_lock()) throw HorsLigne(QStringLiteral("Aucune connexion libre vers l'établissement."));
    echanger(http, etat, requete, d, t);
}

}  // namespace

Http::Http(Delais d, Transport t) : delais(d), transport(std::move(t)), etat_(std::make_unique<Etat>()) {}

Http::~Http() = default;

// Waits without limit for an exchange under way, since a curl handle cannot be cleaned up while in
// use; to hurry it, call couper first. The Http stays usable, because echanger makes a new curl
// handle when it finds null.
void Http::fermer() {
    std::lock_guard<std::timed_mutex> verrou(etat_->garde);
    if (etat_->curl) {
        curl_easy_cleanup(etat_->curl);
        etat_->curl = nullptr;
    }
}

// Returns whatever the status. The Http's ordinary delays apply unless the options bring their
// own, which is why ClientApi::appel can shorten them by changing http.delais for a moment.
Reponse recevoir(Http& http, const QString& methode, const QString& url, qint64 plafond, const Options& options) {
    const Requete requete = preparer(methode, url, options);
    Transfert t;
    t.plafond = plafond;
    t.reponse.url = requete.url;
    echanger_seul(http, *http.etat_, requete, options.delais.value_or(http.delais), t);
    retirer_entetes_de_transport(t.reponse);
    return std::move(t.reponse);
}

Reponse recevoir_flux(Http& http, const QString& methode, const QString& url, const Options& options,
                      const std::function<bool(const char*, size_t)>& morceau) {
    const Requete requete = preparer(methode, url, options);
    Transfert t;
    t.plafond = PLAFOND_JSON;
    // Only a pointer is kept: the caller's function has to live until this call returns, which it
    // does as a parameter.
    t.morceau = &morceau;
    t.reponse.url = requete.url;
    echanger_seul(http, *http.etat_, requete, options.delais.value_or(http.delais), t);
    retirer_entetes_de_transport(t.reponse);
    return std::move(t.reponse);
}

// --- Lines of a stream -----------------------------------------------------------------------

bool Decoupeur::ajouter(const char* octets, size_t n, const std::function<bool(const QByteArray&)>& ligne) {
    const qsizetype deja = tampon_.size();  // already searched: no line feed before it
    tampon_.append(octets, static_cast<qsizetype>(n));
    qsizetype debut = 0;
    // The search starts at the new bytes, so a long line arriving in many small pieces is not
    // scanned again each time. With "ab" held and "c\nde" added, it finds the line feed at 3,
    // gives "abc" and keeps "de".
    qsizetype depuis = deja;
    for (;;) {
        const qsizetype fin = tampon_.indexOf('\n', depuis);
        if (fin < 0) break;
        const bool encore = ligne(tampon_.mid(debut, fin - debut));
        debut = fin + 1;
        depuis = debut;
        if (!encore) {
            // The line that asked to stop counts as delivered and is removed; the bytes after it
            // stay in the buffer.
            tampon_.remove(0, debut);
            return false;
        }
    }
    tampon_.remove(0, debut);
    // The cap bears on the unfinished line only, after the complete ones have been given. A stream
    // may therefore be far longer than the cap, provided that each line ends in time.
    if (tampon_.size() > plafond_) throw TropVolumineux(plafond_);
    return true;
}

// Gives the last line when the stream ends without a line feed. The buffer is emptied before the
// call, so a second finir delivers nothing.
bool Decoupeur::finir(const std::function<bool(const QByteArray&)>& ligne) {
    if (tampon_.isEmpty()) return true;
    const QByteArray derniere = std::move(tampon_);
    tampon_.clear();
    return ligne(derniere);
}

std::vector<QByteArray> decouper(const std::vector<QByteArray>& morceaux, qint64 plafond) {
    std::vector<QByteArray> lignes;
    Decoupeur d(plafond);
    const auto garder = [&](const QByteArray& l) {
        lignes.push_back(l);
        return true;
    };
    for (const QByteArray& m : morceaux) d.ajouter(m.constData(), static_cast<size_t>(m.size()), garder);
    d.finir(garder);
    return lignes;
}

// --- Addresses -------------------------------------------------------------------------------

namespace {

bool web(const url::Adresse& a) { return a.schema == QLatin1String("http") || a.schema == QLatin1String("https"); }

// Compares the raw key in full, without percent-decoding: "/notes?ecole=3" and "/notes?ecole"
// match "ecole", but "/notes?ecoles=3" does not.
bool requete_a_cle(const QString& chemin, const QString& cle) {
    const qsizetype q = chemin.indexOf(QLatin1Char('?'));
    if (q < 0) return false;
    const QStringList paires = chemin.mid(q + 1).split(QLatin1Char('&'));
    return std::any_of(paires.begin(), paires.end(),
                       [&](const QString& p) { return p.section(QLatin1Char('='), 0, 0) == cle; });
}

bool params_a_cle(const Params& params, const QString& cle) {
    return std::any_of(params.begin(), params.end(), [&](const auto& p) { return p.first == cle; });
}

// A list is joined with spaces: ["Trop court.", "Trop simple."] becomes "Trop court. Trop simple."
QString texte_detail(const Json& detail) {
    if (detail.is_string()) return json::chaine(detail);
    if (detail.is_array()) {
        QStringList morceaux;
        for (const Json& e : detail) morceaux << (e.is_string() ? json::chaine(e) : valeurs::texte(e));
        return morceaux.join(QLatin1Char(' '));
    }
    return valeurs::texte(detail);
}

const QString JWT = QStringLiteral("jwt");
const QString SANS_LIAISON = QStringLiteral("L'établissement ne répond pas : le poste travaille sans réseau.");
// The one try a request makes while the link is known lost: well under a second in all.
const Delais ESSAI_SANS_LIAISON{0.5, 0.8, 0.8, 0.2};
// After a wait in vain (a try, a request or the probe beside the window), the requests that
// follow within this time do not try again: the probe, beside the window, says when the server
// answers again (and lifts the mark), and each of its own waits in vain renews it.
constexpr auto REPIT_APRES_UN_ESSAI_MANQUE = std::chrono::seconds(60);
const QString OAUTH2 = QStringLiteral("oauth2");

}  // namespace

// --- The client ------------------------------------------------------------------------------

struct ClientApi::Session {
    std::mutex garde;  // guards the pointer only; the pair itself never changes
    PaireJetons jetons;
    std::recursive_mutex verrou;  // one refresh at a time for a client and all its copies
    EchangesEnCours echanges;     // what the client and its copies wait for now
};

// The readers return a copy, so a callback runs without the lock and may itself replace the
// callbacks.
struct ClientApi::Rappels {
    std::mutex garde;
    std::function<void()> perdue;
    std::function<void(const Jetons&)> nouveaux;

    std::function<void()> lire_perdue() {
        std::lock_guard v(garde);
        return perdue;
    }
    std::function<void(const Jetons&)> lire_nouveaux() {
        std::lock_guard v(garde);
        return nouveaux;
    }
};

namespace {

// Paths begin with "/", so a root kept with its final slash would give "//" when the two are
// joined.
QString sans_barres_finales(QString racine) {
    while (racine.endsWith(QLatin1Char('/'))) racine.chop(1);
    return racine;
}

}  // namespace

ClientApi::ClientApi(const QString& racine, std::optional<Jetons> jetons, Transport transport)
    : racine_(sans_barres_finales(racine)),
      session_(std::make_shared<Session>()),
      rappels_(std::make_shared<Rappels>()),
      transport_(std::move(transport)),
      http_(std::make_unique<Http>(client::delais(), transport_)),
      delais_flux_(client::delais_flux()) {
    session_->jetons = std::make_shared<const Jetons>(jetons.value_or(Jetons()));
}

// Used by copie: the session is shared, while the handle and the callbacks are the copy's own.
ClientApi::ClientApi(const QString& racine, std::shared_ptr<Session> session, Transport transport)
    : racine_(sans_barres_finales(racine)),
      session_(std::move(session)),
      rappels_(std::make_shared<Rappels>()),
      transport_(std::move(transport)),
      http_(std::make_unique<Http>(client::delais(), transport_)),
      delais_flux_(client::delais_flux()) {}

ClientApi::~ClientApi() = default;
ClientApi::ClientApi(ClientApi&&) noexcept = default;
ClientApi& ClientApi::operator=(ClientApi&&) noexcept = default;

// A snapshot: the pair pointed to does not change, so the caller can read it without a lock even
// if another thread puts a new one in place meanwhile.
PaireJetons ClientApi::jetons() const {
    std::lock_guard v(session_->garde);
    return session_->jetons;
}

// Each call makes a new object, even for equal tokens. rafraichir relies on this, as it compares
// pointers to learn whether the pair was replaced.
void ClientApi::poser_jetons(Jetons jetons) {
    auto paire = std::make_shared<const Jetons>(std::move(jetons));
    std::lock_guard v(session_->garde);
    session_->jetons = std::move(paire);
}

void ClientApi::poser_sur_session_perdue(std::function<void()> rappel) {
    std::lock_guard v(rappels_->garde);
    rappels_->perdue = std::move(rappel);
}

void ClientApi::poser_sur_nouveaux_jetons(std::function<void(const Jetons&)> rappel) {
    std::lock_guard v(rappels_->garde);
    rappels_->nouveaux = std::move(rappel);
}

void ClientApi::session_perdue() const {
    if (auto rappel = rappels_->lire_perdue()) rappel();
}

// Gives another thread its own handle, so the two do not queue for one connection, while a refresh
// made by either serves both.
ClientApi ClientApi::copie() const {
    ClientApi c(racine_, session_, transport_);
    c.http_->delais = http_->delais;
    c.delais_flux_ = delais_flux_;
    c.oauth2 = oauth2.is_object() ? oauth2 : Json::object();
    c.client_id = client_id;
    c.rafraichir_oauth = rafraichir_oauth;
    c.copie_ = true;
    const std::shared_ptr<Rappels> source = rappels_;
    // The copy asks the source's callbacks at call time, so one set on the original after the copy
    // was made is still heard. Holding the shared_ptr keeps them alive even if the original client
    // is gone.
    c.rappels_->perdue = [source] {
        if (auto rappel = source->lire_perdue()) rappel();
    };
    c.rappels_->nouveaux = [source](const Jetons& j) {
        if (auto rappel = source->lire_nouveaux()) rappel(j);
    };
    return c;
}

void ClientApi::poser_delais(const Delais& ordinaires, const Delais& flux) {
    http_->delais = ordinaires;
    delais_flux_ = flux;
}

identite::Entetes ClientApi::entetes(bool avec_jeton) const {
    identite::Entetes e = identite::entetes();
    if (avec_jeton) {
        const PaireJetons paire = jetons();
        // An incomplete sign-in sends no Authorization header at all, not an empty one.
        if (paire->presents())
            e.emplace_back(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + paire->acces);
    }
    return e;
}

void ClientApi::entendre_le_silence(bool attendu) {
    essai_manque_ = attendu ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
}

// The default time point means "no wait in vain on record". With the link lost, a failure 20
// seconds old answers true, and one 61 seconds old answers false, which lets a request try again.
bool ClientApi::silence_connu() const {
    return liaison_perdue_ && essai_manque_ != std::chrono::steady_clock::time_point{} &&
           std::chrono::steady_clock::now() - essai_manque_ < REPIT_APRES_UN_ESSAI_MANQUE;
}

bool ClientApi::silence_a_cote() const { return session_->echanges.silence(); }

void ClientApi::couper() const {
    if (http_) http_->couper();
}

Reponse ClientApi::appel(const QString& methode, const QString& chemin, Appel options) {
    // Known lost: nobody waits on the network. Known silent (a wait in vain was the last word),
    // no connection is even tried: the caller takes its offline road at once. Otherwise (the
    // server refused at once, or nothing was heard yet) a short try finds a server that is back
    // (or that only its streams failed); a silent one costs at most that try.
    std::optional<Delais> ordinaires;
    if (liaison_perdue_) {
        if (silence_connu()) {
            dire_la_liaison(this, false);
            throw HorsLigne(SANS_LIAISON);
        }
        ordinaires = http_->delais;
        http_->delais = ESSAI_SANS_LIAISON;
    } else if (!copie_ && !options.ecriture.isEmpty() && silence_a_cote()) {
        // A copy of this sign-in waits in vain beside it (a synchronisation on a hung server):
        // a write makes the same short try, so that a save never waits behind it.
        ordinaires = http_->delais;
        http_->delais = ESSAI_SANS_LIAISON;
    }
    // The short delays were written into the shared handle, so they must be undone on every way
    // out: return, exception or replay.
    const auto retablir = qScopeGuard([&] {
        if (ordinaires) http_->delais = *ordinaires;
    });
    const QString adresse = racine_ + chemin;
    // An `ecole` already present, in the parameters or in the path, wins. This keeps a second one
    // off a `next` path followed by pages, and off a replay, whose parameters already hold it.
    if (!ecole.isEmpty() && methode == QLatin1String("GET") && !params_a_cle(options.params, QStringLiteral("ecole")) &&
        !requete_a_cle(chemin, QStringLiteral("ecole"))) {
        options.params.emplace_back(QStringLiteral("ecole"), ecole);
    }
    // Noted before sending, so that after a 401 rafraichir can tell whether this pair is still the
    // current one or was renewed by a copy in the meantime.
    const PaireJetons utilises = jetons();
    Options o;
    o.entetes = entetes(options.avec_jeton);
    if (!options.ecriture.isEmpty()) o.entetes.emplace_back(ENTETE_ECRITURE, options.ecriture);
    o.params = options.params;
    o.json = options.json;
    std::optional<Reponse> recue;
    const auto debut = std::chrono::steady_clock::now();
    try {
        // Counts this wait in the shared session for as long as the exchange lasts, which is what
        // lets the other clients of the sign-in ask silence_a_cote.
        const EchangesEnCours::EnCours en_cours(session_->echanges);
        recue.emplace(attendre([&] { return recevoir(*http_, methode, adresse, options.plafond, o); }));
    } catch (const HorsLigne&) {
        // Only a request that waited holds the next ones back (a refused connection costs
        // nothing): a short try, or an ordinary request whose silence tells the link lost.
        if (std::chrono::steady_clock::now() - debut >= std::chrono::milliseconds(ECHEC_ATTENDU_MS))
            essai_manque_ = std::chrono::steady_clock::now();
        dire_la_liaison(this, false);
        throw;
    }
    // Any answer proves the server reachable, a 500 as much as a 200; refusals are dealt with
    // after this.
    essai_manque_ = {};
    dire_la_liaison(this, true);
    Reponse reponse = std::move(*recue);
    if (reponse.statut == 401 && options.rejouable && options.avec_jeton) {
        if (rafraichir(utilises)) {
            // One replay at most: a second 401 comes back as the answer, with no further refresh.
            // The options travel whole, so a write keeps the same `ecriture` value on both tries.
            options.rejouable = false;
            return appel(methode, chemin, std::move(options));
        }
        // Reached only when the refresh was refused. If the network fails during it, HorsLigne
        // leaves from rafraichir and the sign-in is not declared lost.
        session_perdue();
    }
    return reponse;
}

// Turns an answer into its JSON, or into ErreurApi from 400 up. The body of a refusal travels with
// the exception, as an empty object if it was not readable JSON.
Json ClientApi::corps(const Reponse& reponse) {
    if (reponse.statut >= 400) {
        const std::optional<Json> lu = json::lire(reponse.corps);
        Json corps = lu ? *lu : Json::object();
        QString message;
        if (corps.is_object()) {
            const Json& detail = valeurs::champ(corps, "detail");
            if (!valeurs::vide(detail)) message = texte_detail(detail);
        }
        // A missing detail, or one that merely repeats a standard HTTP phrase, is replaced by a
        // sentence chosen from the status.
        if (message.trimmed().isEmpty() || est_une_phrase_http(message)) message = phrase_de_refus(reponse.statut);
        throw ErreurApi(reponse.statut, message, std::move(corps));
    }
    // A success without content gives a null Json, which callers must expect; a success whose body
    // is not JSON throws ReponseIllisible instead.
    if (reponse.statut == 204 || reponse.corps.isEmpty()) return Json();
    std::optional<Json> lu = json::lire(reponse.corps);
    if (!lu) throw ReponseIllisible(reponse.statut);
    return std::move(*lu);
}

Json ClientApi::get(const QString& chemin, const Params& params, bool avec_jeton) {
    Appel a;
    a.params = params;
    a.avec_jeton = avec_jeton;
    return corps(appel(QStringLiteral("GET"), chemin, std::move(a)));
}

// --- Paged reads, streams, downloads, writes -------------------------------------------------

QString ClientApi::chemin_suivant(const Json& suivante) const {
    if (!suivante.is_string()) return {};
    const QString texte = json::chaine(suivante);
    if (texte.isEmpty()) return {};
    const url::Adresse a = url::decouper(texte);
    if (!a.valide) return {};
    if (!(texte.startsWith(QLatin1Char('/')) && !texte.startsWith(QLatin1String("//")))) {
        // An absolute address must name the instance's host; its scheme and port play no part,
        // since only its path is requested, through the root.
        const QString hote_racine = config::hote(racine_);
        if (!web(a) || a.hote.isEmpty() || a.hote != hote_racine) return {};
    }
    QString chemin = a.chemin;
    QString base = url::decouper(racine_).chemin;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    if (!base.isEmpty()) {
        // The added slash makes the test stop at a path boundary: with the base "/api",
        // "/apix/notes" is refused.
        if (!chemin.startsWith(base + QLatin1Char('/'))) return {};
        chemin = chemin.mid(base.size());
    }
    if (!chemin.startsWith(QLatin1Char('/'))) return {};
    const QString requete = a.requete.value_or(QString());
    return requete.isEmpty() ? chemin : chemin + QLatin1Char('?') + requete;
}

// Gathers the rows of successive pages. It stops at the first missing, refused or already seen
// `next`, or after MAX_PAGES pages, in which case the rows read so far are returned without an
// error.
Json ClientApi::pages(const QString& chemin, const Params& params) {
    Json reponse = get(chemin, params);
    Json lignes = Json::array();
    std::set<QString> vues;
    // The first page's own path counts as read, so that a `next` pointing back to it stops too.
    vues.insert(params.empty() ? chemin : avec_requete(chemin, params));
    for (int page = 1; page <= MAX_PAGES; ++page) {
        if (!reponse.is_object() || !reponse.contains("results")) {
            return reponse.is_array() ? reponse : lignes;
        }
        const Json& resultats = reponse["results"];
        if (resultats.is_array()) {
            for (const Json& ligne : resultats) {
                // Entries that are not objects are dropped, so callers can read fields from every
                // row gathered here.
                if (ligne.is_object()) lignes.push_back(ligne);
            }
        }
        const QString suite = chemin_suivant(valeurs::champ(reponse, "next"));
        if (suite.isEmpty() || vues.count(suite) || page == MAX_PAGES) return lignes;
        // Recorded before it is requested, so two pages pointing at each other end the loop
        // instead of running to the limit.
        vues.insert(suite);
        reponse = corps(appel(QStringLiteral("GET"), suite));
    }
    return lignes;
}

// Delivers a stream line by line as it arrives. `ligne` returns false to stop, which is a normal
// end. It goes straight to the stream exchange, not through appel, so the observers of the link
// hear nothing from here.
void ClientApi::lignes(const QString& chemin, const Params& params, const std::function<bool(const QByteArray&)>& ligne,
                       bool rejouable) {
    const PaireJetons utilises = jetons();
    Options o;
    o.entetes = entetes(true);
    o.params = params;
    o.delais = delais_flux_;
    Decoupeur decoupeur(PLAFOND_JSON);
    bool continuer = true;
    const Reponse reponse =
        recevoir_flux(*http_, QStringLiteral("GET"), racine_ + chemin, o, [&](const char* p, size_t n) {
            continuer = decoupeur.ajouter(p, n, ligne);
            return continuer;
        });
    if (reponse.statut < 400) {
        // After a stop asked by `ligne`, the rest of the buffer is not delivered.
        if (continuer) decoupeur.finir(ligne);
        return;
    }
    if (reponse.statut == 401 && rejouable) {
        if (rafraichir(utilises)) {
            // The refused answer gave no line, since error bodies are not streamed, so starting
            // again cannot deliver one twice.
            lignes(chemin, params, ligne, false);
            return;
        }
        session_perdue();
    }
    // The status is at least 400 here, so this call always throws.
    corps(reponse);
}

QByteArray ClientApi::telecharger(const QString& chemin, const Params& params) {
    Appel a;
    a.params = params;
    a.plafond = PLAFOND_PDF;
    Reponse reponse = appel(QStringLiteral("GET"), chemin, std::move(a));
    // Called only for the exception it throws; a successful body is returned as raw bytes.
    if (reponse.statut >= 400) corps(reponse);
    return std::move(reponse.corps);
}

// Resolves an address given by the server and decides whether the token may go with it. A path
// such as "/media/a.png" is taken from the host, not from the root's own path: a root ending in
// "/api" adds no "/api" here.
Cible ClientApi::adresse_de_telechargement(const QString& adresse) const {
    const url::Adresse racine = url::decouper(racine_);
    QString texte = adresse;
    if (texte.startsWith(QLatin1Char('/')) && !texte.startsWith(QLatin1String("//"))) {
        texte = racine.schema + QStringLiteral("://") + racine.autorite + texte;
    }
    const url::Adresse a = url::decouper(texte);
    if (!a.valide || !web(a) || a.hote.isEmpty()) throw ErreurApi(0, QStringLiteral("Adresse d'image refusée."));
    if (a.schema == QLatin1String("http") && racine.schema == QLatin1String("https") && a.hote == racine.hote) {
        // The same file through the right door: the token never leaves over plain HTTP.
        texte = QStringLiteral("https://") + racine.autorite + a.chemin;
        if (a.requete && !a.requete->isEmpty()) texte += QLatin1Char('?') + *a.requete;
    }
    // The token goes only to the root's own origin and only when adresse_sure accepts the address;
    // elsewhere the file is requested without it.
    return Cible{texte, config::meme_origine(texte, racine_) && config::adresse_sure(texte)};
}

// Does not go through appel: a 401 causes neither a refresh nor a lost session, and the link's
// observers are not told.
QByteArray ClientApi::telecharger_adresse(const QString& adresse) {
    const Cible cible = adresse_de_telechargement(adresse);
    Options o;
    o.entetes = entetes(cible.avec_jeton);
    Reponse reponse =
        attendre([&] { return recevoir(*http_, QStringLiteral("GET"), cible.adresse, PLAFOND_IMAGE, o); });
    if (reponse.statut >= 400) throw ErreurApi(reponse.statut, phrase_de_refus(reponse.statut), Json::object());
    return std::move(reponse.corps);
}

Json ClientApi::post(const QString& chemin, const std::optional<Json>& donnees, bool avec_jeton) {
    Appel a;
    a.json = donnees;
    a.avec_jeton = avec_jeton;
    return corps(appel(QStringLiteral("POST"), chemin, std::move(a)));
}

Json ClientApi::envoyer(const QString& methode, const QString& chemin, const std::optional<Json>& donnees,
                        const QString& ecriture) {
    Appel a;
    a.json = donnees;
    a.ecriture = ecriture;
    return corps(appel(methode.toUpper(), chemin, std::move(a)));
}

// --- Sign-in, refresh, revocation ------------------------------------------------------------

Jetons ClientApi::connecter(const QString& identifiant, const QString& mot_de_passe) {
    const Json reponse =
        post(QStringLiteral("/auth/token/"),
             Json{{"username", json::utf8(identifiant)}, {"password", json::utf8(mot_de_passe)}}, false);
    if (!reponse.is_object() || valeurs::vide(valeurs::champ(reponse, "access"))) {
        throw ErreurApi(0, QStringLiteral("Réponse de connexion illisible : pas de jeton."));
    }
    const Json& rafraichissement = valeurs::champ(reponse, "refresh");
    Jetons paire(valeurs::texte(reponse["access"]),
                 valeurs::vide(rafraichissement) ? QString() : valeurs::texte(rafraichissement), JWT);
    poser_jetons(paire);
    return paire;
}

// Takes a full address, unlike the other calls. The form may carry a refresh token, so the host
// must be the root's and the address accepted by adresse_sure before anything is sent.
Json ClientApi::formulaire(const QString& url, const Params& champs) {
    const QString hote = config::hote(url);
    if (!config::adresse_sure(url) || hote.isEmpty() || hote != config::hote(racine_)) {
        throw ErreurApi(0, QStringLiteral("Adresse d'autorisation refusée : elle n'est pas sur l'établissement, ou "
                                          "pas chiffrée."));
    }
    Options o;
    o.entetes = entetes(false);
    o.formulaire = champs;
    const Reponse reponse = attendre([&] { return recevoir(*http_, QStringLiteral("POST"), url, PLAFOND_JSON, o); });
    return corps(reponse);
}

// Asks for a new pair without storing it. An empty result means the sign-in cannot be renewed,
// while HorsLigne passes through and means that nothing is known yet.
std::optional<Jetons> ClientApi::demander_jetons() {
    const PaireJetons paire = jetons();
    if (paire->rafraichissement.isEmpty()) return std::nullopt;
    if (paire->type == OAUTH2 && oauth2.is_object() && !oauth2.empty()) {
        if (!rafraichir_oauth) return std::nullopt;
        return rafraichir_oauth(*this, oauth2, client_id);
    }
    Json reponse;
    try {
        reponse =
            post(QStringLiteral("/auth/token/refresh/"), Json{{"refresh", json::utf8(paire->rafraichissement)}}, false);
    } catch (const ErreurApi&) {
        return std::nullopt;  // refused (or unreadable): the sign-in is lost
    }
    if (!reponse.is_object() || valeurs::vide(valeurs::champ(reponse, "access"))) return std::nullopt;
    const Json& tourne = valeurs::champ(reponse, "refresh");
    return Jetons(valeurs::texte(reponse["access"]),
                  valeurs::vide(tourne) ? paire->rafraichissement : valeurs::texte(tourne), JWT);
}

// True means a usable pair is in place, whoever obtained it. `perimes` is the pair the refused
// request used; null stands for the current one.
bool ClientApi::rafraichir(PaireJetons perimes) {
    const PaireJetons avant = perimes ? std::move(perimes) : jetons();
    std::optional<Jetons> nouvelle;
    {
        std::lock_guard verrou(session_->verrou);
        const PaireJetons actuelle = jetons();
        // Suppose two copies get a 401 with the same pair. The first takes the lock and renews it;
        // the second, once let in, finds a different pointer and returns without asking again,
        // which would present a refresh token already used.
        if (actuelle != avant) return actuelle->presents();
        nouvelle = demander_jetons();  // HorsLigne goes through: the pair stays as it is
        if (!nouvelle) return false;
        poser_jetons(*nouvelle);
    }
    // Called after this call has released the refresh lock, so an owner slow to save the pair does
    // not hold up the copies waiting to use it.
    if (auto rappel = rappels_->lire_nouveaux()) {
        try {
            rappel(*nouvelle);
        } catch (...) {
            // The owner's trouble keeping the pair does not undo the refresh.
        }
    }
    return true;
}

// Tells the server to forget the refresh token, as a best effort: a refusal or a lost network is
// swallowed so that signing out can go on. The pair held by this client is left in place.
void ClientApi::revoquer(bool revocation_jwt) {
    const PaireJetons paire = jetons();
    if (paire->rafraichissement.isEmpty()) return;
    try {
        if (paire->type != OAUTH2) {
            if (!revocation_jwt) return;
            post(QStringLiteral("/auth/token/revoquer/"), Json{{"refresh", json::utf8(paire->rafraichissement)}},
                 false);
            return;
        }
        const QString adresse = oauth2.is_object() ? valeurs::texte_de(oauth2, "revoquer") : QString();
        if (adresse.isEmpty()) return;
        // Through formulaire, so an `oauth2` description naming another host does not receive the
        // token; its refusal is an ErreurApi, swallowed below.
        formulaire(adresse, {{QStringLiteral("token"), paire->rafraichissement},
                             {QStringLiteral("token_type_hint"), QStringLiteral("refresh_token")},
                             {QStringLiteral("client_id"), client_id}});
    } catch (const ErreurApi&) {
    } catch (const HorsLigne&) {
    }
}

void ClientApi::fermer() { http_->fermer(); }

}  // namespace api::client
