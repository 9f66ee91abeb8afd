// SQLite's statements seen across every connection of the process, with the thread that ran each
// and, at each one's end, its steps:
// once `installer` has run, each connection opened (by any thread) is traced, and `suivre` adds
// one opened before. Between `commencer` and `finir` the statements begun and the rows read are
// kept; a `porte` holds the first statement that matches it, on a thread other than the window's,
// until the test opens it, so that a test can act on the window while that statement waits.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace soutien::traces_sql {

struct Pas {
    std::string sql;  // the statement's text as prepared
    std::thread::id fil;
    bool ligne = false;    // a row read
    bool fin = false;      // the statement's end, with its steps (otherwise its start)
    long long etapes = 0;  // at its end: the statement's virtual machine steps
};

namespace detail {

struct Etat {
    std::mutex verrou;
    std::condition_variable signal;
    std::atomic<bool> en_cours{false};  // read without the lock: a traced row costs little outside
    std::vector<Pas> pas;
    std::thread::id fenetre;
    // The gate: the text that a statement must hold to wait there, whether one waits now, and
    // whether the test opened it.
    std::string porte;
    bool tenue = false;
    bool ouverte = true;
};

inline Etat& etat() {
    static Etat* e = new Etat;  // never destroyed: connections may outlive the test
    return *e;
}

inline int rappel(unsigned type, void*, void* p, void* x) {
    Etat& e = etat();
    const bool ligne = type == SQLITE_TRACE_ROW;
    const bool fin = type == SQLITE_TRACE_PROFILE;
    auto* requete = static_cast<sqlite3_stmt*>(p);
    // The steps of this run only: the count starts again at each end (a statement kept for reuse
    // would otherwise add up its runs).
    const long long etapes = fin ? sqlite3_stmt_status(requete, SQLITE_STMTSTATUS_VM_STEP, 1) : 0;
    if (!e.en_cours.load()) return 0;
    const char* sql = ligne || fin ? sqlite3_sql(requete) : static_cast<const char*>(x);
    std::unique_lock<std::mutex> garde(e.verrou);
    if (!e.en_cours) return 0;
    e.pas.push_back(Pas{sql ? sql : "", std::this_thread::get_id(), ligne, fin, etapes});
    if (!ligne && !fin && !e.ouverte && !e.tenue && std::this_thread::get_id() != e.fenetre && sql &&
        std::string_view(sql).find(e.porte) != std::string_view::npos) {
        e.tenue = true;
        e.signal.notify_all();
        // A bound so that a failing test ends; the test opens the gate long before.
        e.signal.wait_for(garde, std::chrono::seconds(60), [&] { return e.ouverte; });
        e.ouverte = true;
    }
    return 0;
}

inline void tracer(sqlite3* base) {
    sqlite3_trace_v2(base, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW | SQLITE_TRACE_PROFILE, &rappel, nullptr);
}

inline int a_l_ouverture(sqlite3* base, char**, const sqlite3_api_routines*) {
    tracer(base);
    return SQLITE_OK;
}

}  // namespace detail

// From now on, every connection opened is traced. The calling thread is taken for the window's.
inline void installer() {
    {
        const std::lock_guard<std::mutex> garde(detail::etat().verrou);
        detail::etat().fenetre = std::this_thread::get_id();
    }
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&detail::a_l_ouverture));
}

// Traces a connection opened before `installer` (on the thread that owns it).
inline void suivre(sqlite3* base) { detail::tracer(base); }

// Keeps what runs from now on, and closes the gate on the first statement holding `porte` (none:
// no gate).
inline void commencer(const std::string& porte = {}) {
    detail::Etat& e = detail::etat();
    const std::lock_guard<std::mutex> garde(e.verrou);
    e.pas.clear();
    e.en_cours = true;
    e.porte = porte;
    e.tenue = false;
    e.ouverte = porte.empty();
}

// Whether a statement waits at the gate now.
inline bool tenue() {
    detail::Etat& e = detail::etat();
    const std::lock_guard<std::mutex> garde(e.verrou);
    return e.tenue && !e.ouverte;
}

// Lets the statement at the gate go on.
inline void ouvrir() {
    detail::Etat& e = detail::etat();
    {
        const std::lock_guard<std::mutex> garde(e.verrou);
        e.ouverte = true;
    }
    e.signal.notify_all();
}

// What ran since `commencer`; nothing is kept any more.
inline std::vector<Pas> finir() {
    ouvrir();
    detail::Etat& e = detail::etat();
    const std::lock_guard<std::mutex> garde(e.verrou);
    e.en_cours = false;
    return std::move(e.pas);
}

// The virtual machine steps of the statements of `pas` that hold `texte`.
inline long long etapes(const std::vector<Pas>& pas, std::string_view texte = {}) {
    long long n = 0;
    for (const Pas& p : pas)
        if (p.fin && std::string_view(p.sql).find(texte) != std::string_view::npos) n += p.etapes;
    return n;
}

// The rows read whole (their JSON text, to be decoded) per table, in `pas`.
inline std::map<std::string, long long> lignes_entieres(const std::vector<Pas>& pas) {
    constexpr std::string_view DEBUT = "SELECT rowid, charge FROM ";
    std::map<std::string, long long> r;
    for (const Pas& p : pas) {
        const std::string_view texte = p.sql;
        if (!p.ligne || !texte.starts_with(DEBUT)) continue;
        const std::string_view reste = texte.substr(DEBUT.size());
        ++r[std::string(reste.substr(0, reste.find(' ')))];
    }
    return r;
}

}  // namespace soutien::traces_sql
