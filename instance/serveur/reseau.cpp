#include "serveur/reseau.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace instance::reseau {

namespace {

using Horloge = std::chrono::steady_clock;

// Waits are cut in slices this long, so that a stop of the server is seen at once.
constexpr int TRANCHE_MS = 50;
// A connection closed with a body left unread first takes what the client still sends, for at
// most this long, so that its last answer is not lost to a reset.
constexpr int VIDANGE_MS = 2000;

// A whole answer of the connection's loop itself: a status and its sentence, then the end.
std::string reponse_breve(const char* statut, const char* phrase, const char* entetes = "") {
    const std::string corps = std::string("{\"detail\":\"") + phrase + "\",\"message\":\"" + phrase + "\"}";
    return std::string("HTTP/1.1 ") + statut + "\r\nContent-Type: application/json\r\nConnection: close\r\n" + entetes +
           "Content-Length: " + std::to_string(corps.size()) + "\r\n\r\n" + corps;
}

const std::string& reponse_408() {
    static const std::string r = reponse_breve("408 Request Timeout", "La requête n'est pas arrivée à temps.");
    return r;
}

const std::string& reponse_503() {
    static const std::string r =
        reponse_breve("503 Service Unavailable", "L'instance sert trop de connexions ; réessayez dans un instant.",
                      "Retry-After: 1\r\n");
    return r;
}

const std::string& reponse_503_adresse() {
    static const std::string r =
        reponse_breve("503 Service Unavailable",
                      "Votre adresse tient déjà trop de connexions ouvertes à l'instance ; réessayez dans un instant.",
                      "Retry-After: 1\r\n");
    return r;
}

const std::string& reponse_414() {
    static const std::string r = reponse_breve("414 URI Too Long", "L'adresse de la requête est trop longue.");
    return r;
}

const std::string& reponse_431() {
    static const std::string r =
        reponse_breve("431 Request Header Fields Too Large", "Les en-têtes de la requête sont trop volumineux.");
    return r;
}

// The request line, and each header field, at most (below the library's own bounds, which would
// answer without a sentence); the bytes counted hold the line's carriage return, not its end.
constexpr std::size_t LIGNE_DE_REQUETE_MAX = CPPHTTPLIB_REQUEST_URI_MAX_LENGTH - 2;
constexpr std::size_t CHAMP_MAX = CPPHTTPLIB_HEADER_MAX_LENGTH - 2;

// Sends what the socket takes now, without waiting (a last word before closing).
void envoyer_sans_attendre(int sock, std::string_view texte) {
    while (!texte.empty()) {
        const ssize_t n = ::send(sock, texte.data(), texte.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        texte.remove_prefix(static_cast<std::size_t>(n));
    }
}

void fermer(int sock, bool vidanger) {
    if (vidanger) {
        ::shutdown(sock, SHUT_WR);
        const auto fin = Horloge::now() + std::chrono::milliseconds(VIDANGE_MS);
        char poubelle[16384];
        for (;;) {
            const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - Horloge::now()).count();
            if (reste <= 0) break;
            pollfd p{sock, POLLIN, 0};
            const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(reste, TRANCHE_MS)));
            if (r < 0 && errno != EINTR) break;
            if (r > 0) {
                const ssize_t n = ::recv(sock, poubelle, sizeof poubelle, 0);
                if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
            }
        }
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
}

void adresse_de(int sock, bool locale, std::string& ip, int& port) {
    sockaddr_storage a{};
    socklen_t n = sizeof a;
    const int r = locale ? ::getsockname(sock, reinterpret_cast<sockaddr*>(&a), &n)
                         : ::getpeername(sock, reinterpret_cast<sockaddr*>(&a), &n);
    if (r != 0) return;
    char texte[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
        if (::inet_ntop(AF_INET, &v4->sin_addr, texte, sizeof texte)) ip = texte;
        port = ntohs(v4->sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
        if (::inet_ntop(AF_INET6, &v6->sin6_addr, texte, sizeof texte)) ip = texte;
        port = ntohs(v6->sin6_port);
    }
}

// One connection, read through a buffer (the request parser reads its head byte by byte)
// against the deadline of the phase it is in.
class Flux final : public httplib::Stream {
public:
    Flux(int sock, const std::atomic<socket_t>& ecoute, const Delais& delais, Tenue& tenue)
        : sock_(sock),
          ecoute_(ecoute),
          delais_(delais),
          tenue_(tenue) {}

    // A request begins: its head must be read before `entete_ms`.
    void commencer_entete() {
        ++requetes_;
        entete_ = true;
        lus_entete_ = 0;
        ligne_ = 0;
        premiere_ligne_ = true;
        tete_finie_ = false;
        trop_ = 0;
        expire_ = false;
        echeance_ = Horloge::now() + std::chrono::milliseconds(delais_.entete_ms);
    }
    // The head is read: the body must be read before `corps_ms`.
    void commencer_corps() {
        entete_ = false;
        echeance_ = Horloge::now() + std::chrono::milliseconds(delais_.corps_ms);
    }
    // The next request's first byte, within `inactif_ms`; false when the connection stays
    // silent, is closed, or the server stops.
    bool attendre_requete() const {
        return debut_ < fin_ ||
               attendre_au_repos(Horloge::now() + std::chrono::milliseconds(delais_.inactif_ms), false) == 1;
    }
    // 414 or 431 when the head went past one of its bounds (then nothing more is read), else 0.
    int trop() const { return trop_; }

    bool expire() const { return expire_; }
    bool entete_expire() const { return expire_ && entete_; }
    bool entete_commence() const { return lus_entete_ > 0; }
    bool en_entete() const { return entete_; }

    bool is_readable() const override { return debut_ < fin_ || lecture_possible(); }
    bool is_writable() const override {
        return attendre(POLLOUT, Horloge::now() + std::chrono::milliseconds(delais_.ecriture_ms)) == 1;
    }

    ssize_t read(char* ptr, size_t size) override {
        if (trop_ != 0) return -1;
        if (debut_ == fin_) {
            if (!lecture_possible()) return -1;
            ssize_t n;
            do n = ::recv(sock_, tampon_, sizeof tampon_, 0);
            while (n < 0 && errno == EINTR);
            if (n <= 0) return n < 0 ? -1 : 0;
            debut_ = 0;
            fin_ = static_cast<std::size_t>(n);
        }
        std::size_t n = std::min(size, fin_ - debut_);
        if (entete_ && !tete_finie_) {
            n = mesurer_la_tete(n);
            if (n == 0) return -1;
            // A head begun may be shed for a newcomer until its empty line comes.
            int attendu = tete_finie_ ? Tenue::entamee : Tenue::occupee;
            tenue_.etat.compare_exchange_strong(attendu, tete_finie_ ? Tenue::occupee : Tenue::entamee);
        }
        std::memcpy(ptr, tampon_ + debut_, n);
        debut_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        // A head past its deadline or its bounds gets its answer from the connection's loop,
        // nothing else.
        if (entete_expire() || trop_ != 0 || !is_writable()) return -1;
        ssize_t n;
        do n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n < 0 ? -1 : n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { adresse_de(sock_, false, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { adresse_de(sock_, true, ip, port); }
    socket_t socket() const override { return sock_; }

private:
    // Of the next `n` bytes of the head, those within its bounds (counted); `trop_` is set at the
    // first byte past one of them. The empty line after the request line ends the head.
    std::size_t mesurer_la_tete(std::size_t n) {
        std::size_t pris = 0;
        while (pris < n && !tete_finie_) {
            const char c = tampon_[debut_ + pris];
            if (c == '\n') {
                if (!premiere_ligne_ && ligne_ <= 1) tete_finie_ = true;
                if (ligne_ > 1) premiere_ligne_ = false;  // empty lines before the request line are skipped
                ligne_ = 0;
            } else {
                ++ligne_;
                if (ligne_ > (premiere_ligne_ ? LIGNE_DE_REQUETE_MAX : CHAMP_MAX) || lus_entete_ + pris >= ENTETE_MAX) {
                    trop_ = premiere_ligne_ ? 414 : 431;
                    break;
                }
            }
            ++pris;
        }
        lus_entete_ += pris;
        return pris;
    }

    bool lecture_possible() const {
        // Before the first byte of a request the connection is idle: it may be shed meanwhile (and
        // so it may while its head is begun, `entamee`).
        const int r =
            entete_ && lus_entete_ == 0 ? attendre_au_repos(echeance_, requetes_ <= 1) : attendre(POLLIN, echeance_);
        if (r == 0) expire_ = true;
        return r == 1;
    }

    // `attendre` for the first byte of a request, idle meanwhile (`neuve` for the connection's
    // first request): -1 when the connection was told to leave for a newcomer.
    int attendre_au_repos(Horloge::time_point echeance, bool premiere) const {
        const int repos = premiere ? Tenue::neuve : Tenue::au_repos;
        int attendu = Tenue::occupee;
        tenue_.etat.compare_exchange_strong(attendu, repos);
        const int r = attendre(POLLIN, echeance);
        attendu = repos;
        if (!tenue_.etat.compare_exchange_strong(attendu, Tenue::occupee)) return -1;
        return r;
    }

    // 1: ready (or in error, which the next call tells); 0: the deadline passed; -1: the server
    // stops, or the wait failed.
    int attendre(short evenements, Horloge::time_point echeance) const {
        for (;;) {
            if (ecoute_ == INVALID_SOCKET || tenue_.etat.load() == Tenue::lachee) return -1;
            const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(echeance - Horloge::now()).count();
            if (reste <= 0) return 0;
            pollfd p{sock_, evenements, 0};
            const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(reste, TRANCHE_MS)));
            if (r > 0) return 1;
            if (r < 0 && errno != EINTR) return -1;
        }
    }

    const int sock_;
    const std::atomic<socket_t>& ecoute_;
    const Delais& delais_;
    Tenue& tenue_;
    Horloge::time_point echeance_{};
    bool entete_ = true;
    mutable bool expire_ = false;
    std::size_t lus_entete_ = 0;
    std::size_t requetes_ = 0;    // requests begun on the connection
    std::size_t ligne_ = 0;       // bytes of the head's current line
    bool premiere_ligne_ = true;  // the request line is being read
    bool tete_finie_ = false;     // its empty line came
    int trop_ = 0;
    char tampon_[4096];
    std::size_t debut_ = 0, fin_ = 0;
};

// What the handlers reach of the connection they run on.
struct Courant {
    Flux* flux = nullptr;
    bool fermer = false;
};
thread_local Courant* courant = nullptr;

}  // namespace

Serveur::Serveur(Delais delais) : delais_(delais) {
    // The port is this instance's alone: the library's default shares it with any other socket
    // that asks (SO_REUSEPORT), so that a second instance on it would also listen and the kernel
    // would hand each connection to one or the other. SO_REUSEADDR only lets a restart bind while
    // the last connections of the previous instance end; a second listener is still refused.
    set_socket_options([](socket_t sock) {
        int oui = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui);
#ifdef SO_REUSEPORT
        int non = 0;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEPORT, &non, sizeof non);
#endif
        // No program the instance might start receives its sockets.
        ::fcntl(sock, F_SETFD, FD_CLOEXEC);
    });
}

void Serveur::elargir_la_file() {
    if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, FILE_D_ATTENTE);
}

void Serveur::entete_lue() {
    if (courant) courant->flux->commencer_corps();
}

void Serveur::fermer_apres() {
    if (courant) courant->fermer = true;
}

bool Serveur::corps_expire() { return courant && courant->flux->expire(); }

int part_par_adresse(int servies) {
    constexpr int calme = CONNEXIONS_MAX / 2;
    if (servies <= calme) return CONNEXIONS_PAR_ADRESSE;
    const int part =
        CONNEXIONS_PAR_ADRESSE - (CONNEXIONS_PAR_ADRESSE - PART_MIN) * (servies - calme) / (CONNEXIONS_MAX - calme);
    return std::max(PART_MIN, part);
}

bool Serveur::lacher(const std::string& adresse, std::initializer_list<int> etats) {
    // The oldest first (it sees it within a slice of its wait).
    for (Tenue* autre : tenues_) {
        if (!adresse.empty() && autre->adresse != adresse) continue;
        for (const int etat : etats) {
            int attendu = etat;
            if (autre->etat.compare_exchange_strong(attendu, Tenue::lachee)) {
                ++en_partance_;
                if (--par_adresse_[autre->adresse] <= 0) par_adresse_.erase(autre->adresse);
                return true;
            }
        }
    }
    return false;
}

const std::string* Serveur::admettre(Tenue& tenue) {
    std::lock_guard<std::mutex> g(verrou_tenues_);
    const int servies = static_cast<int>(tenues_.size()) - en_partance_;
    const auto deja = par_adresse_.find(tenue.adresse);
    if (deja != par_adresse_.end() && deja->second >= part_par_adresse(servies)) return &reponse_503_adresse();
    if (servies >= CONNEXIONS_MAX) {
        // Full: a kept-alive connection idle, else a head still coming (from the address that
        // holds the most, then from any), and only then one that has not spoken yet: under load a
        // newcomer admitted a moment ago may not have sent its first byte, and is not shed for the
        // next while a half-sent head can give way.
        bool place = lacher({}, {Tenue::au_repos});
        if (!place) {
            std::string la_plus_chargee;
            int plus = 0;
            for (const auto& [adresse, n] : par_adresse_)
                if (n > plus) plus = n, la_plus_chargee = adresse;
            place = !la_plus_chargee.empty() && lacher(la_plus_chargee, {Tenue::entamee});
        }
        if (!place) place = lacher({}, {Tenue::entamee});
        if (!place) place = lacher({}, {Tenue::neuve});
        if (!place) return &reponse_503();
    }
    ++par_adresse_[tenue.adresse];
    tenues_.push_back(&tenue);
    return nullptr;
}

void Serveur::liberer(Tenue& tenue) {
    std::lock_guard<std::mutex> g(verrou_tenues_);
    tenues_.remove(&tenue);
    // One told to leave was already taken off its address's count.
    if (tenue.etat.load() == Tenue::lachee) {
        --en_partance_;
        return;
    }
    const auto it = par_adresse_.find(tenue.adresse);
    if (it != par_adresse_.end() && --it->second <= 0) par_adresse_.erase(it);
}

bool Serveur::process_and_close_socket(socket_t sock) {
    struct Compte {
        std::atomic<int>& n;
        ~Compte() { --n; }
    } compte{ouvertes_};
    ++ouvertes_;
    Tenue tenue;
    int port = 0;
    adresse_de(sock, false, tenue.adresse, port);
    if (const std::string* refus = admettre(tenue)) {
        envoyer_sans_attendre(sock, *refus);
        fermer(sock, false);
        return false;
    }
    struct Liberer {
        Serveur& s;
        Tenue& t;
        ~Liberer() { s.liberer(t); }
    } liberer_a_la_fin{*this, tenue};
    Flux flux(sock, svr_sock_, delais_, tenue);
    Courant etat{&flux, false};
    struct Attache {
        Attache(Courant* c) { courant = c; }
        ~Attache() { courant = nullptr; }
    } attache(&etat);

    bool ok = true;
    bool vidanger = false;  // bytes of the client are left unread
    const auto lachee = [&] { return tenue.etat.load() == Tenue::lachee; };
    for (std::size_t n = 0; ok; ++n) {
        // The first request's head counts from the connection; a later one's from its first byte.
        if (n > 0 && !flux.attendre_requete()) break;
        flux.commencer_entete();
        const bool derniere = n + 1 >= keep_alive_max_count_ || svr_sock_ == INVALID_SOCKET;
        bool fermee = false;
        etat.fermer = false;
        ok = process_request(flux, derniere, fermee, {});
        if (lachee() && flux.en_entete()) {
            // Shed for a newcomer with its head begun: told so, and closed at once.
            if (flux.entete_commence()) envoyer_sans_attendre(sock, reponse_503());
            break;
        }
        if (flux.trop() != 0) {
            envoyer_sans_attendre(sock, flux.trop() == 414 ? reponse_414() : reponse_431());
            vidanger = true;
            break;
        }
        if (flux.entete_expire()) {
            if (flux.entete_commence()) envoyer_sans_attendre(sock, reponse_408());
            vidanger = flux.entete_commence();
            break;
        }
        // The head never came whole (ill-formed, too long, or the client left): what follows in
        // the connection cannot be told apart from it.
        if (flux.en_entete()) {
            vidanger = flux.entete_commence();
            break;
        }
        if (fermee || derniere || etat.fermer) {
            vidanger = etat.fermer;
            break;
        }
    }
    fermer(sock, vidanger);
    return ok;
}

Ouvriers::Ouvriers(std::size_t min, std::size_t max, std::chrono::milliseconds repos)
    : min_(min),
      max_(std::max(max, min)),
      repos_(repos) {
    std::lock_guard<std::mutex> g(verrou_);
    for (std::size_t i = 0; i < min_; ++i) lancer();
}

Ouvriers::~Ouvriers() { shutdown(); }

void Ouvriers::lancer() {
    fils_.emplace_back();
    const auto moi = std::prev(fils_.end());
    *moi = std::thread([this, moi] { travailler(moi); });
}

void Ouvriers::enqueue(std::function<void()> tache) {
    joindre_les_finis();
    {
        std::lock_guard<std::mutex> g(verrou_);
        taches_.push_back(std::move(tache));
        if (taches_.size() > libres_ && fils_.size() < max_ && !arret_) lancer();
    }
    reveil_.notify_one();
}

void Ouvriers::joindre_les_finis() {
    std::list<std::thread> finis;
    {
        std::lock_guard<std::mutex> g(verrou_);
        finis.swap(finis_);
    }
    for (std::thread& t : finis) t.join();
}

void Ouvriers::travailler(std::list<std::thread>::iterator moi) {
    std::unique_lock<std::mutex> g(verrou_);
    for (;;) {
        ++libres_;
        const bool tache = reveil_.wait_for(g, repos_, [this] { return !taches_.empty() || arret_; });
        --libres_;
        if (!taches_.empty()) {
            std::function<void()> t = std::move(taches_.front());
            taches_.pop_front();
            g.unlock();
            t();
            g.lock();
            continue;
        }
        if (arret_) return;
        if (!tache && fils_.size() > min_) {
            // Idle for long: this worker leaves, and the next job (or the end) joins it.
            finis_.splice(finis_.end(), fils_, moi);
            return;
        }
    }
}

void Ouvriers::shutdown() {
    {
        std::lock_guard<std::mutex> g(verrou_);
        if (arret_ && fils_.empty() && finis_.empty()) return;
        arret_ = true;
    }
    reveil_.notify_all();
    // Once stopping, workers neither start nor leave the list: it can be walked without the lock.
    for (std::thread& t : fils_)
        if (t.joinable()) t.join();
    fils_.clear();
    joindre_les_finis();
}

}  // namespace instance::reseau
