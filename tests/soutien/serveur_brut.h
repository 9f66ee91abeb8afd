// A bare TCP server on 127.0.0.1 for transport faults an ordinary HTTP server will not commit:
// a lying Content-Length, an answer that stops midway, a server that accepts and never answers.
// Each connection runs `traiter` on its own thread with the socket and the request read so far.
#pragma once

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace soutien {

class ServeurBrut {
public:
    using Traitement = std::function<void(ServeurBrut& serveur, int socket, const QByteArray& requete)>;

    explicit ServeurBrut(Traitement traiter);
    ~ServeurBrut();
    ServeurBrut(const ServeurBrut&) = delete;
    ServeurBrut& operator=(const ServeurBrut&) = delete;

    int port() const { return port_; }
    QByteArray adresse() const;  // "http://127.0.0.1:<port>"
    int connexions() const { return connexions_.load(); }

    // Writes all of `octets` (false when the peer went away).
    static bool ecrire(int socket, const QByteArray& octets);
    // Blocks until the server stops (for a handler that plays a silent server).
    void attendre_arret();

private:
    void accepter();

    Traitement traiter_;
    int ecoute_ = -1;
    int port_ = 0;
    std::atomic<bool> arret_{false};
    std::atomic<int> connexions_{0};
    std::mutex garde_;
    std::condition_variable fin_;
    std::thread accueil_;
    std::vector<std::thread> travaux_;
};

// A port on 127.0.0.1 where nothing listens, kept so for the rest of the process.
int port_ferme();

}  // namespace soutien
