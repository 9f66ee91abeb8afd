// CTest label: instance_robuste
#include "brut.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace brut {

namespace {

std::string minuscules(std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

int restant(Horloge::time_point fin) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(fin - Horloge::now()).count();
    return static_cast<int>(std::max<long long>(ms, 0));
}

}  // namespace

std::string Reponse::entete(const std::string& nom) const {
    const auto it = entetes.find(minuscules(nom));
    return it == entetes.end() ? std::string() : it->second;
}

Connexion::Connexion(int port, const std::string& source) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    if (!source.empty()) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, source.c_str(), &a.sin_addr);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    const int un = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &un, sizeof un);
}

Connexion::~Connexion() {
    if (fd_ >= 0) ::close(fd_);
}

bool Connexion::envoyer(std::string_view texte) {
    while (fd_ >= 0 && !texte.empty()) {
        const ssize_t n = ::send(fd_, texte.data(), texte.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        texte.remove_prefix(static_cast<std::size_t>(n));
    }
    return fd_ >= 0;
}

bool Connexion::lisible(int ms) const {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

Reponse Connexion::lire(int ms) {
    const auto fin = Horloge::now() + std::chrono::milliseconds(ms);
    Reponse r;
    const auto recevoir = [&]() {
        if (!lisible(restant(fin))) return false;
        char morceau[65536];
        const ssize_t n = ::recv(fd_, morceau, sizeof morceau, 0);
        if (n <= 0) return false;
        tampon_.append(morceau, static_cast<std::size_t>(n));
        return true;
    };
    std::size_t fin_entete;
    while ((fin_entete = tampon_.find("\r\n\r\n")) == std::string::npos)
        if (!recevoir()) return r;
    const std::string tete = tampon_.substr(0, fin_entete);
    std::size_t pos = tete.find("\r\n");
    const std::string ligne = tete.substr(0, pos);
    if (ligne.size() < 12) return r;
    const int statut = std::atoi(ligne.c_str() + 9);
    while (pos != std::string::npos && pos < tete.size()) {
        const std::size_t suite = tete.find("\r\n", pos + 2);
        const std::string champ =
            tete.substr(pos + 2, suite == std::string::npos ? std::string::npos : suite - pos - 2);
        const std::size_t deux_points = champ.find(':');
        if (deux_points != std::string::npos) {
            std::string valeur = champ.substr(deux_points + 1);
            valeur.erase(0, valeur.find_first_not_of(' '));
            r.entetes[minuscules(champ.substr(0, deux_points))] = valeur;
        }
        pos = suite;
    }
    std::size_t debut = fin_entete + 4;
    std::string corps;
    if (minuscules(r.entete("transfer-encoding")) == "chunked") {
        for (;;) {
            std::size_t ligne_fin;
            while ((ligne_fin = tampon_.find("\r\n", debut)) == std::string::npos)
                if (!recevoir()) return r;
            const std::size_t taille = std::strtoul(tampon_.c_str() + debut, nullptr, 16);
            while (tampon_.size() < ligne_fin + 2 + taille + 2)
                if (!recevoir()) return r;
            corps += tampon_.substr(ligne_fin + 2, taille);
            debut = ligne_fin + 2 + taille + 2;
            if (taille == 0) break;
        }
    } else {
        const std::size_t taille = std::strtoul(r.entete("content-length").c_str(), nullptr, 10);
        while (tampon_.size() < debut + taille)
            if (!recevoir()) return r;
        corps = tampon_.substr(debut, taille);
        debut += taille;
    }
    tampon_.erase(0, debut);
    r.statut = statut;
    r.corps = std::move(corps);
    if (auto v = json::lire(r.corps)) r.json = std::move(*v);
    return r;
}

bool Connexion::attendre_fermeture(int ms) {
    const auto fin = Horloge::now() + std::chrono::milliseconds(ms);
    while (fd_ >= 0) {
        const int reste = restant(fin);
        if (reste <= 0 || !lisible(reste)) return false;
        char morceau[4096];
        const ssize_t n = ::recv(fd_, morceau, sizeof morceau, 0);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return true;
        if (n > 0) tampon_.append(morceau, static_cast<std::size_t>(n));
    }
    return true;
}

std::string requete(const std::string& methode, const std::string& chemin, int port, const std::string& corps,
                    const std::string& entetes, const std::string& hote) {
    std::string t = methode + " " + chemin + " HTTP/1.1\r\n";
    if (hote.empty())
        t += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    else if (hote != "-")
        t += "Host: " + hote + "\r\n";
    t += entetes;
    if (!corps.empty() || methode == "POST") t += "Content-Length: " + std::to_string(corps.size()) + "\r\n";
    t += "\r\n" + corps;
    return t;
}

Reponse demander(int port, const std::string& texte, const std::string& source, int ms) {
    Connexion c(port, source);
    if (!c.ouverte() || !c.envoyer(texte)) return {};
    return c.lire(ms);
}

std::string json_de(const Json& valeur) { return json::compact(valeur); }

double ms_depuis(Horloge::time_point debut) {
    return std::chrono::duration<double, std::milli>(Horloge::now() - debut).count();
}

double mediane(std::vector<double> valeurs) {
    if (valeurs.empty()) return 0;
    std::sort(valeurs.begin(), valeurs.end());
    return valeurs[valeurs.size() / 2];
}

}  // namespace brut
