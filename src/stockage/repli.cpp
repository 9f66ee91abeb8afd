#include "stockage/repli.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

namespace repli {

namespace {

// The folding thread, started at the first log to fold. It lives as long as the process (a commit
// may still come while the process ends): never destroyed, it is simply stopped with it.
class Replieur {
public:
    void demander(const std::string& chemin) {
        {
            const std::lock_guard<std::mutex> garde(verrou_);
            if (!attente_.insert(chemin).second) return;  // already asked for
            file_.push_back(chemin);
            if (!fil_.joinable()) {
                try {
                    fil_ = std::thread([this] { travailler(); });
                    id_ = fil_.get_id();
                } catch (const std::system_error&) {
                    // No thread: the log grows until a connection closes or a later commit asks.
                    attente_.erase(chemin);
                    file_.pop_back();
                    return;
                }
            }
        }
        change_.notify_all();
    }

    bool attendre(int ms) {
        std::unique_lock<std::mutex> garde(verrou_);
        return change_.wait_for(garde, std::chrono::milliseconds(ms), [this] { return attente_.empty(); });
    }

    std::atomic<long long> faits{0};
    std::atomic<std::thread::id> id_{};

private:
    void travailler() {
        for (;;) {
            std::string chemin;
            {
                std::unique_lock<std::mutex> garde(verrou_);
                change_.wait(garde, [this] { return !file_.empty(); });
                chemin = file_.front();
                file_.pop_front();
            }
            replier(chemin);
            {
                const std::lock_guard<std::mutex> garde(verrou_);
                attente_.erase(chemin);
            }
            change_.notify_all();
        }
    }

    // A connection of its own, for this one checkpoint: the file may be gone by the next one.
    void replier(const std::string& chemin) {
        sqlite3* base = nullptr;
        if (sqlite3_open_v2(chemin.c_str(), &base, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
            // The writers' connections fold nothing on close: neither does this one (closing the
            // last connection would otherwise fold and delete the log of a base still in use).
            sqlite3_db_config(base, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            int garder = 1;
            sqlite3_file_control(base, "main", SQLITE_FCNTL_PERSIST_WAL, &garder);
            // A first read opens the file's log (a fresh connection does not know of it before).
            int log = -1, fait = -1;
            if (sqlite3_exec(base, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK &&
                sqlite3_wal_checkpoint_v2(base, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &fait) == SQLITE_OK &&
                log >= 0)
                ++faits;
        }
        sqlite3_close_v2(base);
    }

    std::mutex verrou_;
    std::condition_variable change_;
    std::deque<std::string> file_;
    std::set<std::string> attente_;  // asked for and not yet folded
    std::thread fil_;
};

Replieur& replieur() {
    static Replieur* r = new Replieur;
    return *r;
}

// What a connection's commit hook needs: its file and its bound.
struct Confie {
    std::string chemin;
    int pages;
};

int apres_le_commit(void* donnees, sqlite3*, const char*, int pages) {
    const auto* c = static_cast<const Confie*>(donnees);
    if (pages >= c->pages) replieur().demander(c->chemin);
    return SQLITE_OK;
}

// The hooks' data, one per connection handed over, kept while the process runs (a few per
// connection opened: bytes).
std::mutex verrou_des_confies;
std::map<sqlite3*, std::unique_ptr<Confie>>& confies() {
    static auto* c = new std::map<sqlite3*, std::unique_ptr<Confie>>;
    return *c;
}

}  // namespace

void confier(sqlite3* base, const QString& chemin, int pages) {
    if (!base) return;
    Confie* c = nullptr;
    {
        const std::lock_guard<std::mutex> garde(verrou_des_confies);
        // A handle reused by a later connection gets its own entry again.
        auto& place = confies()[base];
        place = std::make_unique<Confie>(Confie{QFile::encodeName(chemin).toStdString(), std::max(1, pages)});
        c = place.get();
    }
    sqlite3_wal_hook(base, &apres_le_commit, c);
}

long long replis() { return replieur().faits.load(); }

std::thread::id fil_du_repli() { return replieur().id_.load(); }

bool attendre(int ms) { return replieur().attendre(ms); }

}  // namespace repli
