// A bare test server answering every request with one answer: a 200 JSON body, given at the
// start or changed between requests, or a whole raw answer (status line, headers, body) for the
// cases a plain body does not cover. It counts the requests and keeps their request lines, and
// carries a client signed in (with made-up tokens) to its API root.
#pragma once

#include "api/client.h"
#include "socle/json.h"
#include "soutien/serveur_brut.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <mutex>

namespace soutien {

class ServeurJson {
public:
    // An empty object until `servir` says otherwise.
    ServeurJson() { servir("{}"); }
    explicit ServeurJson(const Json& corps) { servir(corps); }
    ServeurJson(const ServeurJson&) = delete;
    ServeurJson& operator=(const ServeurJson&) = delete;

    // The JSON text served from now on, as it stands.
    void servir(const char* json) { repondre(reponse_200(QByteArray(json))); }
    void servir(const Json& corps) { repondre(reponse_200(QByteArray::fromStdString(corps.dump()))); }
    // The whole answer written from now on, byte for byte.
    void repondre(QByteArray brute) {
        std::lock_guard<std::mutex> l(garde_);
        reponse_ = std::move(brute);
    }

    // How many requests came, and their request lines ("GET /api/v1/... HTTP/1.1"), in order.
    int requetes() const {
        std::lock_guard<std::mutex> l(garde_);
        return static_cast<int>(cibles_.size());
    }
    QStringList cibles() const {
        std::lock_guard<std::mutex> l(garde_);
        return cibles_;
    }

    QString racine() const { return QString::fromUtf8(serveur_.adresse()) + QStringLiteral("/api/v1"); }
    // Another client to this server, with tokens of its own.
    api::client::ClientApi nouveau_client() const {
        return api::client::ClientApi(racine(), api::client::Jetons(QStringLiteral("a"), QStringLiteral("r")));
    }

private:
    static QByteArray reponse_200(const QByteArray& corps) {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
               QByteArray::number(corps.size()) + "\r\n\r\n" + corps;
    }

    mutable std::mutex garde_;
    QByteArray reponse_;
    QStringList cibles_;
    ServeurBrut serveur_{[this](ServeurBrut&, int fd, const QByteArray& requete) {
        QByteArray r;
        {
            std::lock_guard<std::mutex> l(garde_);
            cibles_.append(QString::fromUtf8(requete.left(requete.indexOf('\r'))));
            r = reponse_;
        }
        ServeurBrut::ecrire(fd, r);
    }};

public:
    // The client the tests share, to this server.
    api::client::ClientApi client = nouveau_client();
};

}  // namespace soutien
