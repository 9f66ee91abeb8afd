// The failures of the workstation. Each carries a complete French sentence that callers
// show as it stands.
#pragma once

#include "json.h"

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
class ErreurApi : public Erreur {
public:
    ErreurApi(int statut, QString message, Json corps = Json::object(), bool definitif = false);
    int statut;
    Json corps;
    // A refusal that replaying will not change (a 4xx other than those worth retrying).
    bool definitif;
};

// An answer larger than the cap the caller allowed (status 0).
class TropVolumineux : public ErreurApi {
public:
    explicit TropVolumineux(QString message);
};

// No answer at all: network absent, server unreachable, time-out.
class HorsLigne : public Erreur {
public:
    using Erreur::Erreur;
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
