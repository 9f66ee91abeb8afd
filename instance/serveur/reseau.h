// The instance's HTTP server under load: every connection is read against deadlines (its first
// request's head from the connection, a kept-alive connection's silence, a head once begun, a
// body once its head is read), with bounds on the head's size (a request line too long answers
// 414, header fields too large 431, each with its French sentence), and is closed past them;
// each connection is served by a worker of a pool that grows with the connections up to a
// bound, so that slow or silent clients never keep the others waiting. One client address holds
// at most its share of the connections served at once: CONNEXIONS_PAR_ADRESSE while the instance
// is half full or less, fewer as the connections grow (`part_par_adresse`); a newcomer past its
// address's share is answered 503. When every connection is taken, a kept-alive connection waiting
// idle for its next request, else one still sending its head (from the address that holds the
// most first), gives its place to the newcomer before any is refused, and a connection that has
// not sent its first byte yet (a newcomer itself, slowed by a busy machine) only when none of them
// can: a crowd of slow heads, however spread, cannot close the door to another client.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace instance::reseau {

struct Delais {
    int entete_ms = 10000;    // a request's head, from its first byte (from the connection for the first)
    int corps_ms = 30000;     // a request's body, from the end of its head
    int inactif_ms = 5000;    // a kept-alive connection waiting for its next request
    int ecriture_ms = 10000;  // one write of an answer that the client does not take
};

// The head of a request (request line and header fields) is refused beyond this size.
inline constexpr std::size_t ENTETE_MAX = 64 * 1024;
// Connections served at once; any further one is answered 503 and closed at once, unless an idle
// one can be closed for it.
inline constexpr int CONNEXIONS_MAX = 256;
// Connections one client address may hold at once while the instance is quiet.
inline constexpr int CONNEXIONS_PAR_ADRESSE = 32;
// The share an address keeps when every connection is served.
inline constexpr int PART_MIN = 26;
// The share of one address while `servies` connections are served: CONNEXIONS_PAR_ADRESSE up to half
// of CONNEXIONS_MAX, then falling in a straight line to PART_MIN when all are served.
int part_par_adresse(int servies);
// Connections waiting to be accepted.
inline constexpr int FILE_D_ATTENTE = 1024;

// One connection being served: its client address, and whether it waits idle for the first byte
// of a request (its first one: `neuve`), or has sent only part of a request's head (it may then be
// closed to make room).
struct Tenue {
    enum Etat : int { occupee = 0, au_repos = 1, lachee = 2, entamee = 3, neuve = 4 };
    std::string adresse;
    std::atomic<int> etat{occupee};
};

class Serveur : public httplib::Server {
public:
    explicit Serveur(Delais delais);

    // For the handlers, on the thread serving the request:
    // the head is read; the body's deadline starts now.
    static void entete_lue();
    // The connection closes after this answer (its body was left unread, or refused).
    static void fermer_apres();
    // Whether the body being read ran past its deadline.
    static bool corps_expire();

    // Once bound: the queue of connections not yet accepted is widened (the library's holds five:
    // a burst of clients beyond it waits for the retransmissions of their handshake, seconds).
    void elargir_la_file();

    // Connections being served.
    int connexions() const { return ouvertes_.load(); }

private:
    bool process_and_close_socket(socket_t sock) override;
    // Takes `tenue` among the connections served: 0 when taken (an idle one may have been told to
    // leave for it), else the refusal's answer.
    const std::string* admettre(Tenue& tenue);
    void liberer(Tenue& tenue);
    // Tells the oldest connection in one of the states `etats` (tried in their order for each
    // connection) to leave, among those of `adresse` (any when empty); under the lock.
    bool lacher(const std::string& adresse, std::initializer_list<int> etats);

    Delais delais_;
    std::atomic<int> ouvertes_{0};
    std::mutex verrou_tenues_;
    std::list<Tenue*> tenues_;  // in the order they came
    std::map<std::string, int> par_adresse_;
    int en_partance_ = 0;  // told to leave, not gone yet
};

// The workers: a job (a connection) goes to an idle worker, or to a new one while there are
// fewer than `max`; beyond, it waits in line. Idle workers beyond `min` leave after `repos`.
class Ouvriers final : public httplib::TaskQueue {
public:
    Ouvriers(std::size_t min, std::size_t max, std::chrono::milliseconds repos);
    ~Ouvriers() override;
    Ouvriers(const Ouvriers&) = delete;
    Ouvriers& operator=(const Ouvriers&) = delete;

    void enqueue(std::function<void()> tache) override;
    void shutdown() override;

private:
    void lancer();
    void travailler(std::list<std::thread>::iterator moi);
    void joindre_les_finis();

    const std::size_t min_, max_;
    const std::chrono::milliseconds repos_;
    std::mutex verrou_;
    std::condition_variable reveil_;
    std::deque<std::function<void()>> taches_;
    std::list<std::thread> fils_;   // the workers running
    std::list<std::thread> finis_;  // workers that left, to join
    std::size_t libres_ = 0;
    bool arret_ = false;
};

}  // namespace instance::reseau
