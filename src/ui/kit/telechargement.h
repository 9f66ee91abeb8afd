// Downloads outside the API client: an image at an absolute address (a school's logo, a base-map
// tile), on a curl handle of its own, with no token nor client header. Redirects are followed one
// by one so that each target is judged; the connection and every silence are bounded; the body
// is capped on its announced length and on the decoded bytes.
#pragma once

#include "api/client.h"

#include <QByteArray>

#include <memory>

namespace telechargement {

struct Reglages {
    double delai = 2.0;  // seconds: connecting, then every silence of the exchange
    long max_redirections = 20;
    bool https_seulement = false;  // the address and every redirect in HTTPS (plain HTTP towards loopback)
    QByteArray agent;              // the User-Agent, then the only header sent; empty: curl's own headers
    bool decodages = true;         // asks for every content encoding curl decodes
    qint64 plafond = api::client::PLAFOND_IMAGE;
};

enum class Echec {
    aucun,
    injoignable,      // no connection, a time-out or a silence, a broken or invalid exchange
    trop_volumineux,  // over the cap, announced or counted
    refuse,           // an address not admitted, too many redirects, any other failure of curl
};

struct Issue {
    Echec echec = Echec::aucun;
    long statut = 0;  // the final status, after redirects
    QByteArray corps;
};

// The host of `url` is the loopback (localhost, 127.0.0.0/8, ::1).
bool vers_la_boucle_locale(const QByteArray& url);
// `url` may be fetched: http or https; with `https_seulement`, https, or http towards loopback.
bool admise(const QByteArray& url, bool https_seulement);

// One curl handle for a run of downloads: consecutive requests share its connections. Used on one
// thread at a time; throws nothing.
class Session {
public:
    explicit Session(Reglages reglages);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Issue obtenir(const QByteArray& url);

private:
    struct Prive;
    std::unique_ptr<Prive> prive_;
};

// One GET on a session of its own.
Issue telecharger(const QByteArray& url, const Reglages& reglages);

}  // namespace telechargement
