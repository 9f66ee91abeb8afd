#include "serveur_brut.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace soutien {

namespace {

// A TCP socket bound to a free port of 127.0.0.1, not listening yet; `reutiliser` sets
// SO_REUSEADDR.
int lier(int& port, bool reutiliser) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (reutiliser) {
        int oui = 1;
        ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui);
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
    return s;
}

int ecouter(int& port) { return lier(port, true); }

// The request head, and as much of its body as Content-Length announces.
QByteArray lire_requete(int s) {
    QByteArray lu;
    char tampon[8192];
    qsizetype attendu = -1;
    for (;;) {
        pollfd p{s, POLLIN, 0};
        if (::poll(&p, 1, 3000) <= 0) break;
        const ssize_t n = ::recv(s, tampon, sizeof tampon, 0);
        if (n <= 0) break;
        lu.append(tampon, n);
        const qsizetype fin = lu.indexOf("\r\n\r\n");
        if (fin >= 0 && attendu < 0) {
            attendu = fin + 4;
            const QByteArray tete = lu.left(fin).toLower();
            const qsizetype cl = tete.indexOf("content-length:");
            if (cl >= 0) {
                const qsizetype eol = tete.indexOf("\r\n", cl);
                attendu += tete.mid(cl + 15, eol < 0 ? -1 : eol - cl - 15).trimmed().toLongLong();
            }
        }
        if (attendu >= 0 && lu.size() >= attendu) break;
    }
    return lu;
}

}  // namespace

ServeurBrut::ServeurBrut(Traitement traiter) : traiter_(std::move(traiter)) {
    ecoute_ = ecouter(port_);
    ::listen(ecoute_, 16);
    accueil_ = std::thread([this] { accepter(); });
}

ServeurBrut::~ServeurBrut() {
    {
        std::lock_guard v(garde_);
        arret_ = true;
    }
    fin_.notify_all();
    ::shutdown(ecoute_, SHUT_RDWR);
    ::close(ecoute_);
    accueil_.join();
    for (std::thread& t : travaux_) t.join();
}

QByteArray ServeurBrut::adresse() const { return "http://127.0.0.1:" + QByteArray::number(port_); }

void ServeurBrut::accepter() {
    for (;;) {
        pollfd p{ecoute_, POLLIN, 0};
        const int pret = ::poll(&p, 1, 100);
        if (arret_) return;
        if (pret <= 0) continue;
        const int s = ::accept(ecoute_, nullptr, nullptr);
        if (s < 0) {
            if (arret_) return;
            continue;
        }
        ++connexions_;
        std::lock_guard v(garde_);
        travaux_.emplace_back([this, s] {
            const QByteArray requete = lire_requete(s);
            traiter_(*this, s, requete);
            ::shutdown(s, SHUT_RDWR);
            ::close(s);
        });
    }
}

bool ServeurBrut::ecrire(int s, const QByteArray& octets) {
    qsizetype fait = 0;
    while (fait < octets.size()) {
        const ssize_t n = ::send(s, octets.constData() + fait, static_cast<size_t>(octets.size() - fait), MSG_NOSIGNAL);
        if (n <= 0) return false;
        fait += n;
    }
    return true;
}

void ServeurBrut::attendre_arret() {
    std::unique_lock v(garde_);
    fin_.wait(v, [this] { return arret_.load(); });
}

int port_ferme() {
    // Bound without SO_REUSEADDR and never listening: a connection is refused, and no other
    // socket of the machine (an instance started by a test running beside this one) can take
    // the port while the process lives. A port bound then closed could be handed out again.
    static std::mutex garde;
    static std::vector<int> gardees;
    int port = 0;
    const int s = lier(port, false);
    const std::lock_guard verrou(garde);
    gardees.push_back(s);
    return port;
}

}  // namespace soutien
