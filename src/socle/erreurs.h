// The failures of the workstation. Each carries a complete French sentence that callers
// show as it stands.
#pragma once

#include "socle/json.h"

#include <QString>

#include <exception>
#include <string>

class Erreur : public std::exception {
public:
    explicit Erreur(QString message);
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

protected:
    // For derived classes whose text differs from the message (ErreurApi).
    void poser_texte(const QString& texte);

private:
    QString message_;
    std::string utf8_;
};

// The server answered, but not what was expected. Its text is "<status>: <message>".
// Status 0 means a refusal made by the workstation itself (an answer too large, unreadable, or
// an address it will not send to). An absent or empty body (null, {}, [], "") is kept as {}.
class ErreurApi : public Erreur {
public:
    ErreurApi(int statut, QString message, Json corps = Json::object(), bool definitif = false);
    int statut;
    Json corps;
    // A refusal that replaying will not change: 400 <= status < 500 but for 401, 408 and 429.
    // Set from the status (or forced by the caller); the same as est_rejet() unless forced.
    bool definitif;
    bool est_rejet() const noexcept { return definitif; }
    static bool rejet(int statut) noexcept;
};

// An answer larger than the cap the caller allowed (status 0, empty body): "Réponse trop
// volumineuse (plus de N Mo).", N being the cap in whole mebibytes.
class TropVolumineux : public ErreurApi {
public:
    explicit TropVolumineux(qint64 plafond);
    explicit TropVolumineux(QString message);
};

// An answer with a success status whose body is not JSON (a captive portal's page, a web
// server that is not the school's): status 0, the answer's status kept in `statut_http`.
class ReponseIllisible : public ErreurApi {
public:
    explicit ReponseIllisible(int statut_http);
    int statut_http;
};

// No answer at all: network absent, server unreachable, time-out.
class HorsLigne : public Erreur {
public:
    using Erreur::Erreur;
};

// No answer because the connection fell after the server was reached (a cut midway, a reset, an
// empty answer): a passing fault of a server that is there, not an address that is wrong.
class Coupure : public HorsLigne {
public:
    using HorsLigne::HorsLigne;
};

// No answer to a request that had left whole for a server that was reached (a time-out, or a
// request the workstation ended itself while it waited): the server may have applied it.
class SansReponse : public HorsLigne {
public:
    using HorsLigne::HorsLigne;
};

// A value the user typed or a file held that a rule refuses.
class ValeurRefusee : public Erreur {
public:
    using Erreur::Erreur;
};

// A file that cannot be read as what it claims to be.
class FichierIllisible : public Erreur {
public:
    using Erreur::Erreur;
};

// An import that cannot go on.
class ImportImpossible : public Erreur {
public:
    using Erreur::Erreur;
};
