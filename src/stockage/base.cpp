/*
 * Opens SQLite databases and runs prepared statements on them, turning failures into ErreurBase
 * with a French sentence. A Connexion lends a Requete, which binds values, steps and reads
 * columns; its destructor hands the statement back through rendre, which keeps it in cache_ or
 * finalises it. The Requete holds a plain pointer to its Connexion, so the Connexion object has to
 * outlive it, even if it has been closed meanwhile. Result codes reach erreur_de, which picks
 * between the caller's code and the connection's more detailed one.
 */
#include "stockage/base.h"

#include <QFile>

#include <sqlite3.h>

#include <cctype>

namespace base {

namespace {

// Statements kept per connection; beyond this, a statement given back is finalised.
constexpr std::size_t TAILLE_CACHE = 96;

// The low byte of an extended code is the primary code, so one case covers a whole family:
// SQLITE_IOERR_READ is 266, and 266 & 0xFF gives 10, SQLITE_IOERR.
QString phrase(int code, const QString& detail) {
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("La base locale est occupée par une autre opération depuis trop longtemps (%1).")
            .arg(detail);
    case SQLITE_FULL:
        return QStringLiteral("Le disque est plein : la base locale ne peut plus rien enregistrer (%1).").arg(detail);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return QStringLiteral("La base locale est abîmée (%1).").arg(detail);
    case SQLITE_CANTOPEN: return QStringLiteral("La base locale ne peut pas être ouverte (%1).").arg(detail);
    case SQLITE_IOERR:
        return QStringLiteral("Le disque a refusé une lecture ou une écriture de la base locale (%1).").arg(detail);
    case SQLITE_READONLY:
    case SQLITE_PERM: return QStringLiteral("La base locale ne peut pas être modifiée (%1).").arg(detail);
    case SQLITE_MISUSE:
        return QStringLiteral("La base locale a été utilisée après sa fermeture ou hors de son fil (%1).").arg(detail);
    default: return QStringLiteral("La base locale a refusé l'opération (%1).").arg(detail);
    }
}

}  // namespace

// The base class is initialised before the members, so phrase still reads a whole detail_ before
// it is moved into the field.
ErreurBase::ErreurBase(int code_, QString detail_)
    : Erreur(phrase(code_, detail_)),
      code(code_),
      detail(std::move(detail_)) {}

// Works on the primary code, so extended variants follow their family. Damage (SQLITE_CORRUPT,
// SQLITE_NOTADB), misuse and constraint failures fall to the default and give false.
bool ErreurBase::operationnelle() const {
    switch (code_primaire()) {
    case SQLITE_ERROR:
    case SQLITE_PERM:
    case SQLITE_ABORT:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_INTERRUPT:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_EMPTY:
    case SQLITE_SCHEMA: return true;
    default: return false;
    }
}

// Prefers the connection's extended code when it belongs to the same family as `rc`. With rc = 5
// (SQLITE_BUSY) and a connection at 517 (SQLITE_BUSY_SNAPSHOT), both low bytes are 5 and 517 is
// kept; with a connection at 19, `rc` itself is used. Without a connection the text comes from
// `rc` alone.
ErreurBase erreur_de(sqlite3* db, int rc) {
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // The connection's last code may be stale when `rc` comes from elsewhere (a step).
    return ErreurBase((code & 0xFF) == (rc & 0xFF) ? code : rc, QString::fromUtf8(message ? message : ""));
}

// ---- Requete ----

Requete::Requete(Connexion* connexion, sqlite3_stmt* stmt, std::string cle)
    : connexion_(connexion),
      stmt_(stmt),
      cle_(std::move(cle)) {}

Requete::Requete(Requete&& autre) noexcept
    : connexion_(autre.connexion_),
      stmt_(autre.stmt_),
      cle_(std::move(autre.cle_)) {
    // The emptied source returns early from its destructor; otherwise the same statement would be
    // given back twice.
    autre.stmt_ = nullptr;
}

Requete::~Requete() {
    if (!stmt_) return;
    // Reset comes first because SQLite refuses to change the bindings of a running statement, and
    // because it ends the read the statement may hold open. Clearing the bindings keeps the next
    // borrower from inheriting values, or pointers left by lier_statique.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    // An empty key marks a statement from preparer_une, which must not enter the cache.
    if (connexion_ && !cle_.empty()) {
        connexion_->rendre(stmt_, std::move(cle_));
    } else {
        sqlite3_finalize(stmt_);
    }
}

// Finds the connection through the statement, so stmt_ must not be null here.
void Requete::echec(int rc) const { throw erreur_de(sqlite3_db_handle(stmt_), rc); }

// As with the other overloads, binding fails on an index outside the statement's parameters, and
// also on a statement already stepped and not yet reset.
Requete& Requete::lier(int i, std::nullptr_t) {
    if (const int rc = sqlite3_bind_null(stmt_, i); rc != SQLITE_OK) echec(rc);
    return *this;
}

Requete& Requete::lier(int i, long long v) {
    if (const int rc = sqlite3_bind_int64(stmt_, i, v); rc != SQLITE_OK) echec(rc);
    return *this;
}

Requete& Requete::lier(int i, double v) {
    if (const int rc = sqlite3_bind_double(stmt_, i, v); rc != SQLITE_OK) echec(rc);
    return *this;
}

Requete& Requete::lier(int i, std::string_view v) {
    // SQLite binds NULL for a null pointer, so a view without data is replaced by "" and stays an
    // empty text. SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns.
    const int rc = sqlite3_bind_text64(stmt_, i, v.data() ? v.data() : "", v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) echec(rc);
    return *this;
}

Requete& Requete::lier_statique(int i, std::string_view v) {
    const int rc = sqlite3_bind_text64(stmt_, i, v.data() ? v.data() : "", v.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc != SQLITE_OK) echec(rc);
    return *this;
}

Requete& Requete::lier(int i, const QString& v) {
    const QByteArray u = v.toUtf8();
    // `u` dies on return, so this has to go through the copying overload, not lier_statique.
    return lier(i, std::string_view(u.constData(), static_cast<size_t>(u.size())));
}

Requete& Requete::lier(int i, const Json& v) {
    switch (v.type()) {
    case Json::value_t::null: return lier(i, nullptr);
    case Json::value_t::boolean: return lier(i, v.get<bool>());
    case Json::value_t::number_integer: return lier(i, v.get<long long>());
    case Json::value_t::number_unsigned: {
        const auto u = v.get<unsigned long long>();
        // SQLite integers are signed 64-bit: 9223372036854775808 would turn negative if cast, so
        // it is bound as a real, at the cost of exact digits.
        if (u > static_cast<unsigned long long>(INT64_MAX)) return lier(i, static_cast<double>(u));
        return lier(i, static_cast<long long>(u));
    }
    case Json::value_t::number_float: return lier(i, v.get<double>());
    case Json::value_t::string: return lier(i, std::string_view(v.get_ref<const std::string&>()));
    default:
        throw ErreurBase(SQLITE_MISMATCH,
                         QStringLiteral("une liste ou un objet ne peut pas servir de valeur à comparer"));
    }
}

// Runs one step on the opening thread. After false the statement is not reset here: calling again
// would run it from the start.
bool Requete::pas() {
    connexion_->verifier_fil();
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The failure is captured before the reset touches the connection; the reset then leaves the
    // statement ready to be bound or run again.
    const ErreurBase e = erreur_de(sqlite3_db_handle(stmt_), rc);
    sqlite3_reset(stmt_);
    throw e;
}

void Requete::executer() {
    while (pas()) {
    }
}

// The result is ignored because sqlite3_reset only repeats the failure of the last step, which pas
// has already thrown.
void Requete::reinitialiser() { sqlite3_reset(stmt_); }

int Requete::colonnes() const { return sqlite3_column_count(stmt_); }

// Compares names exactly, case included, and returns the first match when two columns share a
// name. The scan is repeated on each call, so a loop over many rows does better to keep the index.
int Requete::colonne(std::string_view nom) const {
    const int n = sqlite3_column_count(stmt_);
    for (int i = 0; i < n; ++i) {
        const char* c = sqlite3_column_name(stmt_, i);
        if (c && std::string_view(c) == nom) return i;
    }
    return -1;
}

int Requete::exiger(std::string_view nom) const {
    const int i = colonne(nom);
    if (i < 0) {
        throw ErreurBase(SQLITE_RANGE, QStringLiteral("pas de colonne « %1 »").arg(json::qstring(nom)));
    }
    return i;
}

// Ask this before texte: once SQLite has converted a value, its reported type is no longer
// defined. It is also what tells NULL apart from 0, since entier and reel give 0 for both.
bool Requete::nul(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }
int Requete::type(int i) const { return sqlite3_column_type(stmt_, i); }
long long Requete::entier(int i) const { return sqlite3_column_int64(stmt_, i); }
double Requete::reel(int i) const { return sqlite3_column_double(stmt_, i); }

std::string_view Requete::texte(int i) const {
    // The text is fetched before its length because this call may convert the value to UTF-8, and
    // the byte count must be that of the converted form. NULL gives an empty view.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    const int n = sqlite3_column_bytes(stmt_, i);
    return p ? std::string_view(p, static_cast<size_t>(n)) : std::string_view();
}

QString Requete::qtexte(int i) const { return json::qstring(texte(i)); }

// ---- Connexion ----

Connexion::Connexion(const QString& chemin, const Ouverture& ouverture) : chemin_(chemin) {
    int drapeaux = SQLITE_OPEN_NOMUTEX;
    drapeaux |= ouverture.lecture_seule ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    // SQLite accepts the create flag only together with read-write, so lecture_seule wins over
    // creer, which is true by default.
    if (ouverture.creer && !ouverture.lecture_seule) drapeaux |= SQLITE_OPEN_CREATE;
    const QByteArray natif = QFile::encodeName(chemin);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(natif.constData(), &db, drapeaux, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still yield a handle. Its message is read first, then it is closed by
        // hand, since no destructor runs for an object whose constructor throws.
        const ErreurBase e = erreur_de(db, rc);
        sqlite3_close_v2(db);
        throw e;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, ouverture.delai_ms);
    if (ouverture.garder_le_journal) {
        // Both settings are needed: one skips the checkpoint at closing, the other keeps the log
        // file from being deleted.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        int garder = 1;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &garder);
    }
    db_ = db;
    fil_ = std::this_thread::get_id();
}

// The owning thread is copied along with the handle: moving a connection does not hand it to
// another thread.
Connexion::Connexion(Connexion&& autre) noexcept
    : db_(autre.db_),
      chemin_(std::move(autre.chemin_)),
      fil_(autre.fil_),
      cache_(std::move(autre.cache_)),
      usages_(autre.usages_) {
    autre.db_ = nullptr;
    // A moved-from map may still hold entries, and fermer would finalise those statements a second
    // time.
    autre.cache_.clear();
}

Connexion& Connexion::operator=(Connexion&& autre) noexcept {
    if (this != &autre) {
        fermer();
        db_ = autre.db_;
        chemin_ = std::move(autre.chemin_);
        fil_ = autre.fil_;
        cache_ = std::move(autre.cache_);
        usages_ = autre.usages_;
        autre.db_ = nullptr;
        autre.cache_.clear();
    }
    return *this;
}

Connexion::~Connexion() { fermer(); }

// Cached statements are finalised before the handle goes. sqlite3_close_v2 tolerates statements
// still lent out: it delays the real closing until they are finalised, which rendre does once db_
// is null. A second call does nothing.
void Connexion::fermer() noexcept {
    for (auto& [cle, gardee] : cache_) sqlite3_finalize(gardee.stmt);
    cache_.clear();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void Connexion::fermer_sans_replier() noexcept {
    // Set while the handle is open, because the checkpoint it prevents would run inside the close.
    if (db_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    fermer();
}

void Connexion::verifier_fil() const {
#ifndef NDEBUG
    if (db_ && std::this_thread::get_id() != fil_) {
        throw Erreur(QStringLiteral("Une connexion à la base locale a servi un autre fil que celui qui l'a ouverte."));
    }
#endif
}

// The common gate for calls that need an open handle: a closed connection throws in release builds
// too, whereas the thread check exists only in debug ones.
sqlite3* Connexion::natif() const {
    if (!db_) throw ErreurBase(SQLITE_MISUSE, QStringLiteral("la connexion est fermée"));
    verifier_fil();
    return db_;
}

void Connexion::echouer(int rc) const { throw erreur_de(db_, rc); }

void Connexion::executer(std::string_view sql) {
    sqlite3* db = natif();
    // sqlite3_exec needs a terminating zero, which a string_view does not promise. When one
    // statement of several fails, those before it stay done unless a transaction encloses them.
    const std::string texte(sql);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, texte.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString detail = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
        // SQLite allocated this message, so it is freed here, after `detail` has copied it.
        sqlite3_free(message);
        throw ErreurBase(sqlite3_extended_errcode(db), detail);
    }
}

// The key is the exact text, so a difference in spacing alone makes another statement.
Requete Connexion::preparer(std::string_view sql) {
    sqlite3* db = natif();
    std::string cle(sql);
    if (auto it = cache_.find(cle); it != cache_.end()) {
        sqlite3_stmt* stmt = it->second.stmt;
        // A lent statement leaves the cache, so two live Requete with the same text never share
        // one cursor: the second is compiled afresh, and rendre finalises whichever comes back
        // last.
        cache_.erase(it);
        return Requete(this, stmt, std::move(cle));
    }
    sqlite3_stmt* stmt = nullptr;
    const char* reste = nullptr;
    const int rc =
        sqlite3_prepare_v3(db, cle.data(), static_cast<int>(cle.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &reste);
    if (rc != SQLITE_OK) echouer(rc);
    // Empty text or a lone comment compiles with SQLITE_OK but yields no statement.
    if (!stmt) throw ErreurBase(SQLITE_MISUSE, QStringLiteral("aucune instruction à préparer"));
    return Requete(this, stmt, std::move(cle));
}

Requete Connexion::preparer_une(std::string_view sql) {
    sqlite3* db = natif();
    sqlite3_stmt* stmt = nullptr;
    const char* reste = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, &reste);
    if (rc != SQLITE_OK) echouer(rc);
    // Built before the checks below so that its destructor finalises the statement if one of them
    // throws.
    Requete requete(this, stmt, std::string());
    if (!stmt) throw ErreurBase(SQLITE_MISUSE, QStringLiteral("aucune instruction à préparer"));
    const char* fin = sql.data() + sql.size();
    // Only blanks may follow the first statement: "SELECT 1; " passes, "SELECT 1; SELECT 2"
    // throws, and so does a comment after the semicolon. The bound is `fin` because the view may
    // lack a terminating zero.
    for (const char* p = reste; p && p < fin; ++p) {
        if (!std::isspace(static_cast<unsigned char>(*p))) {
            throw ErreurBase(SQLITE_MISUSE,
                             QStringLiteral("plus d'une instruction dans un texte qui n'en admet qu'une"));
        }
    }
    return requete;
}

// Takes ownership of the statement: each path stores it or finalises it.
void Connexion::rendre(sqlite3_stmt* stmt, std::string&& cle) noexcept {
    if (!db_ || cache_.count(cle)) {
        sqlite3_finalize(stmt);
        return;
    }
    if (cache_.size() >= TAILLE_CACHE) {
        // The one unused the longest makes room: a cache filled by an earlier work (a first
        // download's tables) would otherwise prepare every statement of the next one anew.
        auto plus_ancienne = cache_.begin();
        for (auto it = cache_.begin(); it != cache_.end(); ++it)
            if (it->second.usage < plus_ancienne->second.usage) plus_ancienne = it;
        sqlite3_finalize(plus_ancienne->second.stmt);
        cache_.erase(plus_ancienne);
    }
    // Storing can run out of memory, and an exception leaving a noexcept function would end the
    // program; losing one cached statement is the lesser cost.
    try {
        cache_.emplace(std::move(cle), Gardee{stmt, ++usages_});
    } catch (...) {
        sqlite3_finalize(stmt);
    }
}

// Asks SQLite rather than keeping a flag, so a transaction that SQLite rolled back by itself is
// seen as over.
bool Connexion::en_transaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

long long Connexion::changements() const { return sqlite3_changes64(natif()); }

long long Connexion::dernier_rowid() const { return sqlite3_last_insert_rowid(natif()); }

void Connexion::annuler() noexcept {
    // Some failures, such as a full disk, may already have rolled the transaction back, leaving
    // nothing to undo.
    if (!en_transaction()) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace base
