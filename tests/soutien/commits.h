// The local base's commits seen across every connection of the process, with the thread that
// made each: once `installer` has run, each connection opened (by any thread) reports its commits
// between `commencer` and `finir`. Used beside `traces_sql` (whose statements show the log's
// checkpoints) to check which thread writes during a gesture.
#pragma once

#include <sqlite3.h>

#include <mutex>
#include <thread>
#include <vector>

namespace soutien::commits {

namespace detail {

struct Etat {
    std::mutex verrou;
    bool en_cours = false;
    std::vector<std::thread::id> fils;  // one entry a commit
};

inline Etat& etat() {
    static Etat* e = new Etat;  // never destroyed: connections may outlive the test
    return *e;
}

inline int au_commit(void*) {
    Etat& e = etat();
    const std::lock_guard<std::mutex> garde(e.verrou);
    if (e.en_cours) e.fils.push_back(std::this_thread::get_id());
    return 0;  // the commit goes on
}

inline int a_l_ouverture(sqlite3* base, char**, const sqlite3_api_routines*) {
    sqlite3_commit_hook(base, &au_commit, nullptr);
    return SQLITE_OK;
}

}  // namespace detail

// From now on, every connection opened reports its commits.
inline void installer() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&detail::a_l_ouverture)); }

inline void commencer() {
    detail::Etat& e = detail::etat();
    const std::lock_guard<std::mutex> garde(e.verrou);
    e.fils.clear();
    e.en_cours = true;
}

// The threads of the commits made since `commencer`, in their order.
inline std::vector<std::thread::id> finir() {
    detail::Etat& e = detail::etat();
    const std::lock_guard<std::mutex> garde(e.verrou);
    e.en_cours = false;
    return std::move(e.fils);
}

inline long long sur(const std::vector<std::thread::id>& fils, std::thread::id fil) {
    long long n = 0;
    for (const std::thread::id& f : fils) n += f == fil ? 1 : 0;
    return n;
}

}  // namespace soutien::commits
