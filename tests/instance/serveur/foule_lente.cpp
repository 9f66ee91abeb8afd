// CTest label: fiabilite_suite
// A crowd of slow heads spread over several addresses does not close the instance's door: 256
// clients over 127.0.0.1 to 127.0.0.8 (32 each), or 320 over sixteen addresses, each send a
// request's head one byte at a time and connect again as soon as they are closed, and meanwhile
// another client, from addresses of its own, is served every time.
#include "soutien/instance_demo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using soutien::InstanceDemo;

namespace {

// A connection to the instance from the loopback address `source`; -1 when refused.
int connecter(int port, const std::string& source) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in de{};
    de.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &de.sin_addr);
    sockaddr_in vers{};
    vers.sin_family = AF_INET;
    vers.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &vers.sin_addr);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&de), sizeof de) != 0 ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&vers), sizeof vers) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool envoyer(int fd, const std::string& texte) {
    std::size_t fait = 0;
    while (fait < texte.size()) {
        const ssize_t n = ::send(fd, texte.data() + fait, texte.size() - fait, MSG_NOSIGNAL);
        if (n <= 0) return false;
        fait += static_cast<std::size_t>(n);
    }
    return true;
}

// Whether the instance spoke or closed within `ms`.
bool lisible(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

// The status of the one answer to a whole request, within 20 s; 0 without an answer.
int statut_servi(int port, const std::string& source) {
    const int fd = connecter(port, source);
    if (fd < 0) return 0;
    const std::string requete =
        "GET /api/v1/marque/ HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nConnection: close\r\n\r\n";
    std::string recu;
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    if (envoyer(fd, requete))
        while (recu.find("\r\n") == std::string::npos && std::chrono::steady_clock::now() < fin) {
            if (!lisible(fd, 100)) continue;
            char morceau[4096];
            const ssize_t n = ::recv(fd, morceau, sizeof morceau, 0);
            if (n <= 0) break;
            recu.append(morceau, static_cast<std::size_t>(n));
        }
    ::close(fd);
    return recu.rfind("HTTP/1.1 ", 0) == 0 && recu.size() >= 12 ? std::stoi(recu.substr(9, 3)) : 0;
}

// A crowd of `adresses` × `par_adresse` slow heads, from 127.0.0.1 on, against the instance, while
// another client asks 26 times from addresses of its own: how many of its requests were served.
void sous_la_foule(int adresses, int par_adresse) {
    InstanceDemo instance;
    const int port = instance.port();
    ASSERT_EQ(statut_servi(port, "127.0.1.9"), 200);

    std::atomic<bool> fin{false};
    std::atomic<int> ouvertes{0}, connexions{0};
    std::vector<std::thread> foule;
    const int nombre = adresses * par_adresse;
    for (int i = 0; i < nombre; ++i)
        foule.emplace_back([&, i] {
            const std::string source = "127.0.0." + std::to_string(1 + i % adresses);
            const std::string tete =
                "GET /api/v1/marque/ HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nX-Lent: ";
            while (!fin) {
                const int fd = connecter(port, source);
                if (fd < 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    continue;
                }
                ++connexions;
                ++ouvertes;
                // One byte of the head every 400 ms, until the instance answers or closes.
                for (bool vivante = envoyer(fd, tete); vivante && !fin;)
                    vivante = !lisible(fd, 400) && envoyer(fd, "a");
                --ouvertes;
                ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    // The crowd in place: most of its connections held at once.
    for (int i = 0; i < 300 && ouvertes < 200; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::seconds(1));

    int servies = 0;
    int pendant_min = nombre;
    for (int essai = 0; essai < 26; ++essai) {
        // From two addresses of its own, in turn.
        const std::string source = essai % 2 ? "127.0.1.10" : "127.0.1.9";
        const int statut = statut_servi(port, source);
        EXPECT_EQ(statut, 200) << adresses << " adresses, essai " << essai << " depuis " << source;
        servies += statut == 200;
        pendant_min = std::min(pendant_min, ouvertes.load());
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    fin = true;
    for (std::thread& t : foule) t.join();
    EXPECT_EQ(servies, 26) << adresses << " adresses";
    // The crowd pressed all along: many slow heads open at every try.
    EXPECT_GT(pendant_min, 100) << adresses << " adresses";
    EXPECT_GE(connexions.load(), nombre);
    // The instance still serves as usual once the crowd is gone.
    EXPECT_EQ(instance.appeler(QStringLiteral("GET"), QStringLiteral("/marque/")).statut, 200);
}

}  // namespace

TEST(FouleLente, HuitAdressesDeTetesLentesNeFermentPasLaPorteAUnAutre) {
    // Eight addresses of 32: each held below its share, the door stays open.
    sous_la_foule(8, 32);
}

TEST(FouleLente, SeizeAdressesQuiRemplissentTout) {
    // Sixteen addresses of 20, each within its share, more than the instance serves: once it is
    // full, a half-sent head gives its place to the newcomer.
    sous_la_foule(16, 20);
}
