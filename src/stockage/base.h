// The SQLite layer of the local base: one connection per thread (opened without SQLite's own
// mutex, its owner checked in debug builds), prepared statements kept for reuse, transactions
// opened with "BEGIN IMMEDIATE", and the failures of the base as French sentences.
#pragma once

#include "socle/erreurs.h"
#include "socle/json.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace base {

// A failure of the base. `code` is SQLite's extended result code, `detail` SQLite's own message
// (in English, for the log and for the checks that look for "locked" or "busy").
class ErreurBase : public Erreur {
public:
    ErreurBase(int code, QString detail);
    int code;
    QString detail;
    int code_primaire() const { return code & 0xFF; }
    // Busy or locked base, file that cannot be opened, input/output error and the like: what
    // SQLite reports as an operational failure rather than a damaged file.
    bool operationnelle() const;
};

class Connexion;

// One prepared statement, borrowed from its connection's cache and given back when it goes
// out of scope. Parameters are numbered from 1, columns from 0.
class Requete {
public:
    Requete(Requete&& autre) noexcept;
    Requete& operator=(Requete&&) = delete;
    Requete(const Requete&) = delete;
    ~Requete();

    Requete& lier(int i, std::nullptr_t);
    Requete& lier(int i, long long v);
    Requete& lier(int i, int v) { return lier(i, static_cast<long long>(v)); }
    Requete& lier(int i, bool v) { return lier(i, static_cast<long long>(v ? 1 : 0)); }
    Requete& lier(int i, double v);
    // Text copied by SQLite; `lier_statique` keeps a pointer, the text must outlive the step.
    Requete& lier(int i, std::string_view v);
    Requete& lier(int i, const char* v) { return lier(i, std::string_view(v)); }
    Requete& lier(int i, const std::string& v) { return lier(i, std::string_view(v)); }
    Requete& lier(int i, const QString& v);
    Requete& lier_statique(int i, std::string_view v);
    // A JSON scalar: null, boolean (1/0), integer, real or text. Arrays and objects cannot be
    // bound: ErreurBase (SQLITE_MISMATCH).
    Requete& lier(int i, const Json& v);
    template <class T> Requete& lier(int i, const std::optional<T>& v) { return v ? lier(i, *v) : lier(i, nullptr); }

    // One step: true when a row is ready, false when the statement is done. Throws ErreurBase.
    bool pas();
    // Steps to the end, rows ignored.
    void executer();
    // Back to the start, bindings kept.
    void reinitialiser();

    int colonnes() const;
    // Index of a column by name (-1 when there is none).
    int colonne(std::string_view nom) const;
    bool nul(int i) const;
    int type(int i) const;
    long long entier(int i) const;
    double reel(int i) const;
    std::string_view texte(int i) const;  // valid until the next step
    QString qtexte(int i) const;
    // By name.
    long long entier(std::string_view nom) const { return entier(exiger(nom)); }
    double reel(std::string_view nom) const { return reel(exiger(nom)); }
    std::string_view texte(std::string_view nom) const { return texte(exiger(nom)); }
    QString qtexte(std::string_view nom) const { return qtexte(exiger(nom)); }
    bool nul(std::string_view nom) const { return nul(exiger(nom)); }

private:
    friend class Connexion;
    Requete(Connexion* connexion, sqlite3_stmt* stmt, std::string cle);
    int exiger(std::string_view nom) const;
    void echec(int rc) const;
    Connexion* connexion_;
    sqlite3_stmt* stmt_;
    std::string cle_;
};

// Options of one opening.
struct Ouverture {
    int delai_ms = 10000;  // busy time-out
    bool creer = true;     // create the file when absent
    bool lecture_seule = false;
    // Leave the write-ahead log as it is at closing (no checkpoint, no removal): for looking at
    // a file without changing it.
    bool garder_le_journal = false;
};

class Connexion {
public:
    Connexion() = default;
    explicit Connexion(const QString& chemin, const Ouverture& ouverture = {});
    Connexion(Connexion&& autre) noexcept;
    Connexion& operator=(Connexion&& autre) noexcept;
    Connexion(const Connexion&) = delete;
    Connexion& operator=(const Connexion&) = delete;
    ~Connexion();

    bool ouverte() const { return db_ != nullptr; }
    const QString& chemin() const { return chemin_; }
    sqlite3* natif() const;

    // Statements without parameters, one or several, rows ignored.
    void executer(std::string_view sql);
    // One statement, taken from the cache when it was prepared before on this connection.
    Requete preparer(std::string_view sql);
    // Exactly one statement, never cached: ErreurBase when `sql` holds more than one.
    Requete preparer_une(std::string_view sql);

    // True inside an explicit transaction (the connection is not in autocommit mode).
    bool en_transaction() const;
    long long changements() const;
    long long dernier_rowid() const;

    // Runs `corps` inside one transaction: "BEGIN IMMEDIATE" then "COMMIT", or "ROLLBACK" when
    // `corps` throws (the failure goes on). Inside an open transaction it adds nothing: only
    // the outermost block commits, and a failure anywhere undoes the outermost block.
    template <class F> decltype(auto) transaction(F&& corps) {
        if (en_transaction()) return corps();
        executer("BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<decltype(corps())>) {
                corps();
                executer("COMMIT");
            } else {
                decltype(auto) resultat = corps();
                executer("COMMIT");
                return resultat;
            }
        } catch (...) {
            annuler();
            throw;
        }
    }

    // "ROLLBACK" when a transaction is open; never fails.
    void annuler() noexcept;
    // Closes the connection (an open transaction is not committed). Later use fails.
    void fermer() noexcept;
    // Closes as `fermer`, but the file's last connection leaves its write-ahead log as it is (no
    // checkpoint, no disk flush on this thread): the next connection opened reads it again, and
    // a checkpoint on another thread folds it back.
    void fermer_sans_replier() noexcept;

    // The thread that opened the connection; every use from another thread fails in debug builds.
    void verifier_fil() const;

private:
    friend class Requete;
    void rendre(sqlite3_stmt* stmt, std::string&& cle) noexcept;
    [[noreturn]] void echouer(int rc) const;
    sqlite3* db_ = nullptr;
    QString chemin_;
    std::thread::id fil_;
    // The statements given back, each with the moment of its last use: a full cache lets the
    // one unused the longest go, so that the statements of the present work stay prepared.
    struct Gardee {
        sqlite3_stmt* stmt = nullptr;
        std::uint64_t usage = 0;
    };
    std::unordered_map<std::string, Gardee> cache_;
    std::uint64_t usages_ = 0;
};

// The failure for the last error of a connection.
ErreurBase erreur_de(sqlite3* db, int rc);

}  // namespace base
