/*
 * Keeps one SQLite connection, a cache of prepared statements keyed by their SQL text, and
 * transactions that nest through savepoints. An Instruction borrows its statement from the cache:
 * callers bind, step and read through it, and its destructor only resets the statement for the
 * next taker. Taking the same SQL text again while an Instruction on it is still in use resets
 * that one's reading, since both share one statement. Failures to open, prepare, bind or step are
 * thrown as Erreur with SQLite's own message.
 */
#include "serveur/base_sqlite.h"

#include "socle/erreurs.h"
#include "socle/json.h"

namespace instance {

namespace {

[[noreturn]] void echec(sqlite3* b) {
    throw Erreur(QStringLiteral("La base de l'instance a refusé l'opération : %1.")
                     .arg(json::qstring(b ? sqlite3_errmsg(b) : "mémoire épuisée")));
}

}  // namespace

Base::Base(const std::string& chemin, bool provisoire) {
    const int rc =
        sqlite3_open_v2(chemin.c_str(), &b_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite's message belongs to the handle, so it is copied before the close. A failed open
        // still normally leaves a handle to close; it is null when memory ran out.
        const QString message = QStringLiteral("La base de l'instance ne s'ouvre pas (%1) : %2.")
                                    .arg(json::qstring(chemin), json::qstring(b_ ? sqlite3_errmsg(b_) : "mémoire"));
        sqlite3_close(b_);
        b_ = nullptr;
        throw Erreur(message);
    }
    sqlite3_busy_timeout(b_, 10000);
    sqlite3_extended_result_codes(b_, 1);
    // The destructor does not run for a constructor that throws, so the connection is closed here.
    try {
        // The page size must come first: it takes effect only while the base is still empty. A
        // negative cache size counts KiB, so -65536 is 64 MiB.
        if (provisoire)
            executer("PRAGMA page_size=16384; PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                     " PRAGMA cache_size=-65536; PRAGMA temp_store=MEMORY; PRAGMA threads=4;");
        else
            // The views read tens of thousands of rows of a large school: they stay in a cache of
            // 32 MiB rather than being read again from the system at each request.
            executer("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-32768;");
    } catch (...) {
        sqlite3_close(b_);
        b_ = nullptr;
        throw;
    }
}

Base::~Base() {
    // Statements go before the connection: sqlite3_close refuses to close while one is left.
    for (auto& [sql, s] : cache_) sqlite3_finalize(s);
    sqlite3_close(b_);
}

void Base::executer(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(b_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString texte = json::qstring(message ? message : sqlite3_errmsg(b_));
        sqlite3_free(message);
        throw Erreur(QStringLiteral("La base de l'instance a refusé l'opération : %1.").arg(texte));
    }
}

std::vector<Base::Travail> Base::travail() const {
    std::vector<Travail> t;
    for (const auto& [sql, s] : cache_)
        t.push_back({sql, sqlite3_stmt_status(s, SQLITE_STMTSTATUS_VM_STEP, 0),
                     sqlite3_stmt_status(s, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0)});
    return t;
}

Base::Instruction Base::preparer(const std::string& sql) {
    auto it = cache_.find(sql);
    // Values belong in bindings, not in the text: each distinct text adds an entry that stays
    // until the base is destroyed.
    if (it == cache_.end()) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(b_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
            SQLITE_OK)
            echec(b_);
        it = cache_.emplace(sql, s).first;
    }
    // A reset keeps the old bindings, hence the separate clearing: a parameter left unbound reads
    // as NULL, not as the previous caller's value.
    sqlite3_reset(it->second);
    sqlite3_clear_bindings(it->second);
    return Instruction(it->second, b_);
}

std::int64_t Base::changements() const { return sqlite3_changes64(b_); }

Base::Instruction::~Instruction() {
    if (s_) sqlite3_reset(s_);
}

Base::Instruction& Base::Instruction::lier(int i, std::string_view texte) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go before the step.
    // Parameters count from 1, columns from 0.
    if (sqlite3_bind_text64(s_, i, texte.data(), texte.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) echec(b_);
    return *this;
}

Base::Instruction& Base::Instruction::lier(int i, std::int64_t n) {
    if (sqlite3_bind_int64(s_, i, n) != SQLITE_OK) echec(b_);
    return *this;
}

Base::Instruction& Base::Instruction::lier_nul(int i) {
    if (sqlite3_bind_null(s_, i) != SQLITE_OK) echec(b_);
    return *this;
}

bool Base::Instruction::pas() {
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3_reset(s_);
    echec(b_);
}

void Base::Instruction::faire() {
    while (pas()) {
    }
}

std::string Base::Instruction::texte(int i) const { return std::string(vue(i)); }

std::string_view Base::Instruction::vue(int i) const {
    // The text is asked for before its size, because that call may convert the value and the size
    // must be that of the converted text. NULL gives an empty view, as an empty text does; `nul`
    // tells them apart.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, i))) : std::string_view();
}

std::int64_t Base::Instruction::entier(int i) const { return sqlite3_column_int64(s_, i); }

bool Base::Instruction::nul(int i) const { return sqlite3_column_type(s_, i) == SQLITE_NULL; }

namespace {

std::string point(int niveau) { return "t" + std::to_string(niveau); }

}  // namespace

Base::Transaction::Transaction(Base& base) : base_(base), niveau_(base.transactions_) {
    // The outermost level takes the write lock at once; the next ones open savepoints t1, t2 and
    // so on. The count rises only after success, as no destructor will lower it if this throws.
    if (niveau_ == 0)
        base_.executer("BEGIN IMMEDIATE");
    else
        base_.executer(("SAVEPOINT " + point(niveau_)).c_str());
    ++base_.transactions_;
}

Base::Transaction::~Transaction() {
    if (!finie_) {
        if (niveau_ == 0) {
            sqlite3_exec(base_.b_, "ROLLBACK", nullptr, nullptr, nullptr);
        } else {
            const std::string nom = point(niveau_);
            // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE removes it.
            // Errors are ignored, since a destructor must not throw.
            sqlite3_exec(base_.b_, ("ROLLBACK TO " + nom + "; RELEASE " + nom).c_str(), nullptr, nullptr, nullptr);
        }
        --base_.transactions_;
    }
}

void Base::Transaction::valider() {
    if (niveau_ == 0)
        base_.executer("COMMIT");
    else
        base_.executer(("RELEASE " + point(niveau_)).c_str());
    // Reached only when the commit or release succeeded; if it threw, the destructor still rolls
    // back and lowers the count.
    finie_ = true;
    --base_.transactions_;
}

}  // namespace instance
