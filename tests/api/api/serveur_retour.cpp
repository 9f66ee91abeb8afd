// CTest label: oauth
// The loopback return server: what it records and answers, its bounds (connections that send
// nothing, the wait, a cancellation), and where it listens.
#include "api/oauth.h"
#include "soutien/soutien.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace api;
using oauth::Retour;
using oauth::ServeurDeRetour;

namespace {

// Opens one TCP connection and hands the descriptor to the caller, who must close it. A refused
// connection closes it here and gives -1, which the tests use to prove that nothing listens any
// more.
int connecter(int port, const char* adresse = "127.0.0.1") {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, adresse, &a.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    // The limit applies to each recv. A server that keeps the connection open without answering
    // costs a reader 5 s instead of blocking its thread for good.
    timeval t{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    return fd;
}

// Everything the server answers until it closes (within 5 s).
QByteArray lire_tout(int fd) {
    QByteArray recu;
    char tampon[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, tampon, sizeof tampon, 0);
        // Zero is an orderly close; a negative value covers a reset and the 5 s limit. They all
        // end the loop alike, so an empty result says that nothing came, not why.
        if (n <= 0) break;
        recu.append(tampon, n);
    }
    return recu;
}

// One connection per request, read until the server closes it. Both a refused connection and a
// missing answer give an empty array.
QByteArray demander(int port, const QByteArray& requete) {
    const int fd = connecter(port);
    if (fd < 0) return {};
    ::send(fd, requete.constData(), static_cast<size_t>(requete.size()), MSG_NOSIGNAL);
    QByteArray r = lire_tout(fd);
    ::close(fd);
    return r;
}

// The target goes into the request line as given, so callers do their own percent-encoding, as the
// decoding case below does.
QByteArray get(int port, const QByteArray& cible) {
    return demander(port, "GET " + cible + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

// Splits at the first blank line. In "HTTP/1.1 200 OK\r\n\r\nabc" the separator is at index 15 and
// the body starts at 19. Without a separator the result is empty, so a truncated answer cannot
// match a page.
QByteArray corps(const QByteArray& reponse) {
    const qsizetype i = reponse.indexOf("\r\n\r\n");
    return i < 0 ? QByteArray() : reponse.mid(i + 4);
}

// Runs `navigateur` on a thread while the server waits on this one.
const Retour& servir(ServeurDeRetour& serveur, const std::function<void(int port)>& navigateur, double secondes = 10.0,
                     const oauth::Annulation* annulation = nullptr) {
    // The port is copied before the wait starts, so the browser's thread never touches the server
    // object. The function is captured by reference, which holds because the thread is joined
    // before this call returns.
    std::thread fil([&, port = serveur.port()] { navigateur(port); });
    const Retour& r = serveur.attendre(secondes, annulation);
    // Joining first is what lets the tests read, without a lock, the variables their lambda filled
    // from the other thread. The result is returned by reference, so they read it while their
    // server is still in scope.
    fil.join();
    return r;
}

}  // namespace

// Each row plays its requests in order against a server of its own, then checks the last answer
// and everything recorded.
TEST(ServeurDeRetour, CeQuiEstRetenuEtCeQuiEstRepondu) {
    struct Cas {
        const char* nom;
        const char* attendu;  // the expected state
        // The last request has to be the one that ends the wait. If none did, the wait would run
        // for its full 10 s and the recu() check would fail.
        std::vector<QByteArray> requetes;
        QByteArray derniere_page;  // what the last request got
        Retour retour;
    };
    const QByteArray retour200 = oauth::PAGE_RETOUR;
    const QByteArray ignoree = oauth::PAGE_IGNOREE;
    // The rows fix an asymmetry when a state is expected: a code without a state is foreign, while
    // an error without one is accepted, and a wrong state rejects both. With repeated parameters
    // the first non-empty value wins, so "code=&code=A&code=B" gives A. Decoding turns "a%2Bb+c"
    // into "a+b c": %2B is a literal plus, a bare plus is a space.
    const Cas cas[] = {
        {"code et bon etat", "E", {"/favicon.ico", "/retour?code=C1&state=E"}, retour200, {"C1", "E", "", false}},
        {"code sans etat: etranger",
         "E",
         {"/retour?code=C1", "/retour?code=C2&state=E"},
         retour200,
         {"C2", "E", "", true}},
        {"autre etat et erreur: etranger",
         "E",
         {"/retour?error=x&state=Z", "/retour?error=refus"},
         retour200,
         {"", "", "refus", true}},
        {"etat vide attendu: tout est pris",
         "",
         {"/retour?code=C&state=Quelconque"},
         retour200,
         {"C", "Quelconque", "", false}},
        {"premiere valeur, valeur vide absente",
         "E",
         {"/retour?code=&code=A&code=B&state=E&state=F"},
         retour200,
         {"A", "E", "", false}},
        {"decodage", "", {"/retour?code=a%2Bb+c&error=%C3%A9t%C3%A9"}, retour200, {"a+b c", "", "été", false}},
    };
    for (const Cas& c : cas) {
        // A new server for each row, so that a foreign request seen in one row cannot leave its
        // mark on the next.
        ServeurDeRetour serveur(QString::fromLatin1(c.attendu));
        QByteArray derniere;
        const Retour& r = servir(serveur, [&](int port) {
            // Each answer overwrites the one before; the answers to earlier requests are not
            // checked in this test.
            for (const QByteArray& cible : c.requetes) derniere = get(port, cible);
        });
        EXPECT_EQ(corps(derniere), c.derniere_page) << c.nom;
        EXPECT_TRUE(derniere.startsWith("HTTP/1.1 200 OK\r\n")) << c.nom;
        EXPECT_TRUE(derniere.contains("Content-Type: text/html; charset=utf-8\r\n")) << c.nom;
        EXPECT_EQ(r.code, c.retour.code) << c.nom;
        EXPECT_EQ(r.state, c.retour.state) << c.nom;
        EXPECT_EQ(r.erreur, c.retour.erreur) << c.nom;
        // The mark stays once set: in the second row C1 raises it, and the valid C2 that follows
        // is recorded without clearing it.
        EXPECT_EQ(r.intrus, c.retour.intrus) << c.nom;
        EXPECT_TRUE(r.recu()) << c.nom;
    }
}

// Sends seven requests that must each be answered yet leave the wait running, so that only the
// cancellation ends it.
TEST(ServeurDeRetour, RefusEtRequetesQuiNeTerminentPasLAttente) {
    ServeurDeRetour serveur(QStringLiteral("E"));
    EXPECT_EQ(serveur.redirect_uri(), QStringLiteral("http://127.0.0.1:%1/retour").arg(serveur.port()));
    oauth::Annulation annulation;
    QByteArray icone, slash, casse, poste, nu, etranger, illisible;
    const Retour& r = servir(
        serveur,
        [&](int port) {
            icone = get(port, "/favicon.ico");
            // The path is compared exactly: a trailing slash or a capital letter gives 404, even
            // with the right code and state.
            slash = get(port, "/retour/?code=C&state=E");
            casse = get(port, "/Retour?code=C&state=E");
            // The code and state are valid here, so only the method can cause the refusal; the
            // empty r.code checked below shows that nothing was taken from it.
            poste = demander(port, "POST /retour?code=C&state=E HTTP/1.1\r\nContent-Length: 0\r\n\r\n");
            nu = get(port, "/retour");
            etranger = get(port, "/retour?code=C&state=Z");
            illisible = demander(port, "bonjour\r\n\r\n");
            // Comes after the last answer has been read, so all seven requests were handled while
            // the server was still waiting.
            annulation.annuler();
        },
        10.0, &annulation);
    EXPECT_TRUE(icone.startsWith("HTTP/1.1 404 ")) << icone.toStdString();
    EXPECT_TRUE(slash.startsWith("HTTP/1.1 404 "));
    EXPECT_TRUE(casse.startsWith("HTTP/1.1 404 "));
    EXPECT_TRUE(poste.startsWith("HTTP/1.1 501 "));
    EXPECT_EQ(corps(nu), oauth::PAGE_RETOUR);  // recorded, but neither code nor error: the wait goes on
    EXPECT_EQ(corps(etranger), oauth::PAGE_IGNOREE);
    EXPECT_TRUE(illisible.startsWith("HTTP/1.1 400 "));
    EXPECT_FALSE(r.recu());
    // Raised by the request with state=Z.
    EXPECT_TRUE(r.intrus);
    EXPECT_TRUE(r.code.isEmpty());
    // Closed at the end of the wait, and closing again changes nothing.
    EXPECT_LT(connecter(serveur.port()), 0);
    serveur.fermer();
    EXPECT_FALSE(serveur.retour().recu());
}

// Waits of 0, 0.49 and -3 s are all too short to serve anybody, even a client already in the queue
// with a valid return.
TEST(ServeurDeRetour, SansAttenteEnDessousDUneDemiSeconde) {
    for (const double secondes : {0.0, 0.49, -3.0}) {
        ServeurDeRetour serveur;
        const int port = serveur.port();
        // The connection succeeds before any wait because the kernel completes it for a listening
        // socket, whether or not the program has accepted it.
        const int tot = connecter(port);  // queued before the wait: never served
        ASSERT_GE(tot, 0);
        ::send(tot, "GET /retour?code=C HTTP/1.1\r\n\r\n", 31, MSG_NOSIGNAL);
        const Retour& r = serveur.attendre(secondes);
        EXPECT_FALSE(r.recu()) << secondes;
        EXPECT_TRUE(lire_tout(tot).isEmpty());
        ::close(tot);
        // The port is closed even after a wait that served nothing.
        EXPECT_LT(connecter(port), 0);
    }
}

TEST(ServeurDeRetour, UneConnexionMuetteNeRetientPasLAttente) {
    // The clock stands still: only the real return can end this wait.
    soutien::HorlogeFactice horloge;
    // Declared after the clock it uses, so it is destroyed first.
    ServeurDeRetour serveur(QStringLiteral("E"), horloge);
    oauth::Annulation annulation;
    QByteArray reponse;
    const Retour& r = servir(
        serveur,
        [&](int port) {
            // Both idle connections are opened before the real one and so come ahead of it. A
            // server that read its clients one after the other would be stuck on them.
            const int muette = connecter(port);  // a browser's pre-connection: sends nothing
            const int moitie = connecter(port);  // half a request line, then silence
            ::send(moitie, "GET /ret", 8, MSG_NOSIGNAL);
            // If the server is stuck, the 5 s receive limit makes this return empty, and the
            // cancellation below then frees the main thread.
            reponse = get(port, "/retour?code=C&state=E");
            if (reponse.isEmpty()) annulation.annuler();  // not served: unblock the wait
            ::close(muette);
            ::close(moitie);
        },
        300.0, &annulation);
    EXPECT_EQ(corps(reponse), oauth::PAGE_RETOUR);
    EXPECT_EQ(r.code, QStringLiteral("C"));
}

TEST(ServeurDeRetour, UneConnexionMuetteEstFermeeASonDelai) {
    soutien::HorlogeFactice horloge;
    ServeurDeRetour serveur(QStringLiteral("E"), horloge);
    oauth::Annulation annulation;
    bool fermee = false;
    // A marker that is not empty: the final check can pass only if the connection was really read
    // and gave nothing.
    QByteArray recu_par_la_muette = "pas lu";
    servir(
        serveur,
        [&](int port) {
            const int muette = connecter(port);
            // The clock moves on by steps until the server lets the silent connection go.
            for (int i = 0; i < 200 && !fermee; ++i) {
                // Five steps make one full connection delay, and 200 steps make forty. The 50 ms
                // of real time in each poll lets the server's thread see the new time.
                horloge.avancer(static_cast<qint64>(oauth::DELAI_CONNEXION_SECONDES * 1000) / 5);
                pollfd p{muette, POLLIN, 0};
                // A closed connection also counts as readable, so this wakes on the close itself
                // and lire_tout then returns at once.
                if (::poll(&p, 1, 50) > 0) {
                    recu_par_la_muette = lire_tout(muette);
                    fermee = true;
                }
            }
            ::close(muette);
            // Once the loop is over nobody moves the clock, so without this the 300 s wait would
            // never end.
            annulation.annuler();
        },
        300.0, &annulation);
    EXPECT_TRUE(fermee);
    EXPECT_TRUE(recu_par_la_muette.isEmpty());  // closed without an answer
    // The wait itself is counted on the same clock: 300 s of it had not passed.
    EXPECT_LT(horloge.monotone_ms(), 300000);
}

TEST(ServeurDeRetour, FinDeLAttenteSurLHorloge) {
    soutien::HorlogeFactice horloge;
    ServeurDeRetour serveur(QStringLiteral("E"), horloge);
    std::atomic<bool> fini{false};
    std::thread temps([&] {
        while (!fini) {
            // The clock runs far faster than real time and may overshoot while the server is
            // between two polls. That is why only a lower bound is checked at the end.
            horloge.avancer(1000);
            std::this_thread::yield();
        }
    });
    // Only whole half-seconds count: 2.9 / 0.5 = 5.8, hence 5.
    const Retour& r = serveur.attendre(2.9);  // 5 polls: 2.5 s of the clock
    fini = true;
    temps.join();
    EXPECT_FALSE(r.recu());
    EXPECT_GE(horloge.monotone_ms(), 2500);
}

TEST(ServeurDeRetour, AnnulationDepuisUnAutreFil) {
    ServeurDeRetour serveur(QStringLiteral("E"));
    oauth::Annulation annulation;
    // Nothing orders this against the wait: the cancellation may land before it or during it, and
    // both must end it.
    std::thread fil([&] { annulation.annuler(); });
    const Retour& r = serveur.attendre(300.0, &annulation);
    fil.join();
    EXPECT_FALSE(r.recu());
    EXPECT_TRUE(annulation.annulee());
    // Cancelled before the wait: no wait at all.
    ServeurDeRetour second;
    EXPECT_FALSE(second.attendre(300.0, &annulation).recu());
}

TEST(ServeurDeRetour, EcouteSurLaBoucleLocaleSeulement) {
    ServeurDeRetour serveur;
    // 127.0.0.2 is the loopback network too, but not the address the server is bound to.
    EXPECT_LT(connecter(serveur.port(), "127.0.0.2"), 0);
    // Accepted although no wait is running: the server listens from its construction.
    const int fd = connecter(serveur.port());
    EXPECT_GE(fd, 0);
    ::close(fd);
    const int libre = oauth::port_libre();
    EXPECT_GT(libre, 0);
    // The server still holds its own port, so a port reported as free has to be another one.
    EXPECT_NE(libre, serveur.port());
}
