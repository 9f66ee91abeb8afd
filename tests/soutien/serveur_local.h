// A small cpp-httplib server on 127.0.0.1, on a free port, for the tests that play a server's
// part themselves. Every request it receives is kept (method, path, query as sent, headers,
// body) so that a test can check what went on the wire.
#pragma once

#include <httplib.h>

#include <QByteArray>
#include <QString>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace soutien {

struct RequeteRecue {
    std::string methode;
    std::string chemin;   // without the query
    std::string requete;  // the query as it travelled, still encoded
    httplib::Headers entetes;
    std::string corps;
    bool a_entete(const std::string& nom) const { return entetes.find(nom) != entetes.end(); }
    std::string entete(const std::string& nom) const {
        const auto it = entetes.find(nom);
        return it == entetes.end() ? std::string() : it->second;
    }
};

class ServeurLocal {
public:
    ServeurLocal() {
        serveur.set_tcp_nodelay(true);
        serveur.set_keep_alive_max_count(1000000);
        // After the handler: the body has been read by then.
        serveur.set_post_routing_handler([this](const httplib::Request& r, httplib::Response&) {
            RequeteRecue recue;
            recue.methode = r.method;
            const auto q = r.target.find('?');
            recue.chemin = r.path;
            recue.requete = q == std::string::npos ? std::string() : r.target.substr(q + 1);
            recue.entetes = r.headers;
            recue.corps = r.body;
            std::lock_guard v(garde_);
            recues_.push_back(std::move(recue));
        });
    }
    ~ServeurLocal() { arreter(); }
    ServeurLocal(const ServeurLocal&) = delete;
    ServeurLocal& operator=(const ServeurLocal&) = delete;

    // Starts listening (after the handlers are set).
    void demarrer() {
        port_ = serveur.bind_to_any_port("127.0.0.1");
        fil_ = std::thread([this] { serveur.listen_after_bind(); });
        while (!serveur.is_running()) std::this_thread::yield();
    }
    void arreter() {
        if (fil_.joinable()) {
            serveur.stop();
            fil_.join();
        }
    }

    int port() const { return port_; }
    // "http://127.0.0.1:<port>", and the API root under it.
    QString adresse(const QString& hote = QStringLiteral("127.0.0.1")) const {
        return QStringLiteral("http://") + hote + QLatin1Char(':') + QString::number(port_);
    }
    QString racine(const QString& hote = QStringLiteral("127.0.0.1")) const {
        return adresse(hote) + QStringLiteral("/api/v1");
    }

    std::vector<RequeteRecue> recues() const {
        std::lock_guard v(garde_);
        return recues_;
    }
    size_t nombre(const std::string& chemin) const {
        std::lock_guard v(garde_);
        size_t n = 0;
        for (const auto& r : recues_) n += r.chemin == chemin ? 1 : 0;
        return n;
    }
    void oublier() {
        std::lock_guard v(garde_);
        recues_.clear();
    }

    httplib::Server serveur;

private:
    int port_ = 0;
    std::thread fil_;
    mutable std::mutex garde_;
    std::vector<RequeteRecue> recues_;
};

}  // namespace soutien
