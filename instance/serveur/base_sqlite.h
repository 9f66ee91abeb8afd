// The instance's SQLite base: one connection, used by one thread at a time (the server holds a
// lock around every request), with cached prepared statements and immediate transactions.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace instance {

class Base {
public:
    // Opens (and creates) the base file; ":memory:" for a base in memory. A base `provisoire`
    // is being filled in one go by its only writer: large pages, no journal, no sync (the
    // caller makes it durable and puts it in place). Throws Erreur.
    explicit Base(const std::string& chemin, bool provisoire = false);
    ~Base();
    Base(const Base&) = delete;
    Base& operator=(const Base&) = delete;

    // Runs statements that bind nothing. Throws Erreur.
    void executer(const char* sql);

    // A prepared statement, reset and unbound each time it is taken.
    class Instruction {
    public:
        explicit Instruction(sqlite3_stmt* s, sqlite3* b) : s_(s), b_(b) {}
        Instruction(Instruction&& autre) noexcept : s_(autre.s_), b_(autre.b_) { autre.s_ = nullptr; }
        Instruction(const Instruction&) = delete;
        Instruction& operator=(const Instruction&) = delete;
        Instruction& operator=(Instruction&&) = delete;
        // Resets the statement, so that no read stays open between two requests.
        ~Instruction();
        Instruction& lier(int i, std::string_view texte);
        Instruction& lier(int i, std::int64_t n);
        Instruction& lier_nul(int i);
        // Next row: true when there is one. Throws Erreur.
        bool pas();
        // Runs a statement that returns no row.
        void faire();
        std::string texte(int i) const;
        std::string_view vue(int i) const;  // valid until the next step
        std::int64_t entier(int i) const;
        bool nul(int i) const;

    private:
        sqlite3_stmt* s_;
        sqlite3* b_;
    };

    Instruction preparer(const std::string& sql);
    std::int64_t changements() const;

    // What each cached statement has done since it was first prepared: the virtual machine's
    // steps (about one per row or index entry visited and per value computed) and the rows of
    // full table scans among them. A test counts by it what a request reads.
    struct Travail {
        std::string sql;
        std::int64_t pas = 0;
        std::int64_t balayages = 0;
    };
    std::vector<Travail> travail() const;

    // BEGIN IMMEDIATE; rolled back unless `valider` was called. Opened inside another one, a
    // savepoint of it: validated, what it did waits for the outer one's commit; rolled back, only
    // what it did is undone.
    class Transaction {
    public:
        explicit Transaction(Base& base);
        ~Transaction();
        void valider();

    private:
        Base& base_;
        int niveau_ = 0;  // 0: the outermost
        bool finie_ = false;
    };

private:
    sqlite3* b_ = nullptr;
    int transactions_ = 0;  // open transactions, nested ones included
    std::map<std::string, sqlite3_stmt*, std::less<>> cache_;
};

}  // namespace instance
