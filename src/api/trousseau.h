// The only road by which the workstation keeps a secret on the machine: the system's secret
// manager (Secret Service on Linux, Keychain on macOS, Credential Locker on Windows), reached
// through qtkeychain with its plain-file fallback off. Where the system has no real secret
// manager nothing is written anywhere, and the person types the password again at the next
// start: a refresh token beside the configuration could be read with a text editor.
//
// Every entry lives under the service SERVICE, named by an account key (or an account key
// followed by ":type", the token type of an older, bare entry). Empty text stands for a missing
// entry both ways. None of the four operations throws and none writes to the log.
#pragma once

#include "socle/erreurs.h"

#include <QString>

#include <memory>

namespace api::trousseau {

inline const QString SERVICE = QStringLiteral("mirevo-bureau");
inline const QString SUFFIXE_TYPE = QStringLiteral(":type");

// The refusal of a secret store that is none (no manager, a locked or unreachable one, an
// access denied): raised by a store, never out of this module, where it means an empty manager.
class TrousseauEnClair : public Erreur {
public:
    TrousseauEnClair();
    // What the refusal stands for.
    static const QString DESCRIPTION;
};

// What the module reads and writes through. Each call may throw any failure, which the
// module's operations take as "no secret manager".
class Magasin {
public:
    virtual ~Magasin() = default;
    // The value under `compte`; "" for a missing entry.
    virtual QString lire(const QString& compte) = 0;
    virtual void ecrire(const QString& compte, const QString& secret) = 0;
    // Erasing a missing entry is no failure.
    virtual void effacer(const QString& compte) = 0;
    // Whether the store can be used now without asking the person anything (no dialog to
    // create or unlock a keyring). Asked before every operation; false makes it an empty store.
    virtual bool utilisable() { return true; }
};

// The system's secret manager through qtkeychain. Each job runs on the application's thread
// inside a local event loop (user input held back); a call from another thread is carried to
// the application's thread and waited for. Without a Qt application, or when the job fails in
// any way (no back-end, locked, denied, no answer within PATIENCE_MS), TrousseauEnClair.
class MagasinSysteme : public Magasin {
public:
    // The longest a job may take (a person may have to unlock the manager in a prompt).
    static constexpr int PATIENCE_MS = 120000;
    // The longest a call from another thread waits for the application's thread to take it.
    static constexpr int ACCUEIL_MS = 15000;

    // The longest each question of the Secret Service probe may take.
    static constexpr int SONDE_MS = 1000;

    QString lire(const QString& compte) override;
    void ecrire(const QString& compte, const QString& secret) override;
    void effacer(const QString& compte) override;
    // On Linux, asks the session bus, without starting anything: a Secret Service already
    // running, a default collection, and that collection unlocked. A service that is only
    // activatable, a missing default collection or a locked one would each put a dialog in front
    // of the person (create a keyring, unlock it), so none counts as usable.
    bool utilisable() override;
};

// What the window says when no keyring can keep the sign-in.
inline const QString SANS_TROUSSEAU =
    QStringLiteral("Aucun trousseau du système n'est disponible : la connexion ne sera pas gardée après la fermeture.");

// Whether the current store can be used without a prompt (never throws).
bool disponible();

// Puts `magasin` in place for the whole process and returns the one it replaces; nullptr puts
// the system's back. Tests use an in-memory store behind the same interface.
std::shared_ptr<Magasin> poser_magasin(std::shared_ptr<Magasin> magasin);

// The value under `compte`, or "" (also for an empty name, without asking the store).
QString lire(const QString& compte);
// Stores `secret` under `compte`; true when the manager accepted it. An empty name or secret
// gives false without asking the store (an empty secret never erases an entry); so does a store
// that is not `disponible` (nothing is written anywhere then). Reading and erasing ask the same
// question first, so that no operation ever opens a keyring's dialog.
bool enregistrer(const QString& compte, const QString& secret);
// Erases the entry when there is one; an empty name does nothing.
void effacer(const QString& compte);
// Moves the entries of the account key `ancien` (the secret, then ":type") to `nouveau`, each
// copied only when the new name holds nothing, the old one erased once the new one holds a
// value. Nothing when either name is empty or both are equal; a failed copy leaves the old entry
// for a later call.
void migrer(const QString& ancien, const QString& nouveau);

}  // namespace api::trousseau
