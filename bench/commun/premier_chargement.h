// The workstation's first download as a person lives it, driven through the whole window
// offscreen: signed in to the demo instance, the unlock code typed, then the workspace and the
// download behind it. Shared by the benchmarks of the first download: a keyring in memory, the
// process's processor time, a wait that lets the event loop sleep, and the baseline of bare
// prepared INSERTs of the rows the download stored.
#pragma once

#include "api/trousseau.h"
#include "stockage/base.h"
#include "stockage/miroir.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <sched.h>
#include <time.h>
#include <unistd.h>

namespace banc {

// A keyring in memory: the system's is not the subject here.
class MagasinSimple : public api::trousseau::Magasin {
public:
    QString lire(const QString& c) override {
        std::lock_guard g(garde_);
        return entrees_.value(c);
    }
    void ecrire(const QString& c, const QString& s) override {
        std::lock_guard g(garde_);
        entrees_.insert(c, s);
    }
    void effacer(const QString& c) override {
        std::lock_guard g(garde_);
        entrees_.remove(c);
    }

private:
    std::mutex garde_;
    QMap<QString, QString> entrees_;
};

// The processor time of the whole process (every thread), in seconds: on a shared machine the
// wall time also counts the waits for the core.
inline double processeur_s() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The first processor this process may use (the one it pins itself to for a one-core measure).
inline int premier_coeur() {
    cpu_set_t permis;
    CPU_ZERO(&permis);
    sched_getaffinity(0, sizeof permis, &permis);
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &permis)) return i;
    return 0;
}

// In a child about to start the instance: every processor but `coeur` (all of them on a machine
// of one).
inline void hors_du_coeur(int coeur) {
    cpu_set_t tous;
    CPU_ZERO(&tous);
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    for (long i = 0; i < n; ++i)
        if (i != coeur || n == 1) CPU_SET(static_cast<int>(i), &tous);
    sched_setaffinity(0, sizeof tous, &tous);
}

// The calling thread (and the threads it starts afterwards) on `coeur` alone; false when refused.
inline bool sur_le_coeur(int coeur) {
    cpu_set_t un;
    CPU_ZERO(&un);
    CPU_SET(coeur, &un);
    return sched_setaffinity(0, sizeof un, &un) == 0;
}

// Runs the event loop until `condition` holds, sleeping between events (a loop that spun would
// take the single core from the threads it measures); false after `ms`.
template <class F> bool attendre(F&& condition, int ms = 600000) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    QTimer reveil;
    reveil.start(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > fin) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A stored row as the mirror keeps it: its resource, identifier and JSON text.
struct Stockee {
    std::string ressource, id, charge;
};

// Every row the mirror of `dossier` holds for `compte`, of the resources `ressources`, in the
// order they were stored.
inline std::vector<Stockee> lignes_stockees(const QString& dossier, const QString& compte,
                                            const QStringList& ressources) {
    std::vector<Stockee> stockees;
    miroir::Miroir m(dossier, compte);
    for (const QString& r : ressources) {
        base::Requete q =
            m.connexion().preparer("SELECT id, charge FROM " + m.table(r).toStdString() + " ORDER BY rowid");
        while (q.pas()) stockees.push_back({r.toStdString(), std::string(q.texte(0)), std::string(q.texte(1))});
    }
    m.fermer();
    return stockees;
}

// The baseline: the stored rows written by bare prepared INSERTs into a fresh SQLite file
// without index (WAL, synchronous NORMAL, one transaction per 500 rows); seconds.
inline double inserts_bruts_s(const std::vector<Stockee>& lignes) {
    QTemporaryDir dossier;
    sqlite3* b = nullptr;
    sqlite3_open(QFile::encodeName(dossier.filePath(QStringLiteral("brute.sqlite3"))).constData(), &b);
    sqlite3_exec(b,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; CREATE TABLE brute (ressource TEXT, id TEXT, "
                 "charge TEXT);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(b, "INSERT INTO brute (ressource, id, charge) VALUES (?1, ?2, ?3)", -1, &q, nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t debut = 0; debut < lignes.size(); debut += 500) {
        sqlite3_exec(b, "BEGIN", nullptr, nullptr, nullptr);
        for (size_t i = debut; i < std::min(lignes.size(), debut + 500); ++i) {
            const Stockee& l = lignes[i];
            sqlite3_bind_text(q, 1, l.ressource.data(), static_cast<int>(l.ressource.size()), SQLITE_STATIC);
            sqlite3_bind_text(q, 2, l.id.data(), static_cast<int>(l.id.size()), SQLITE_STATIC);
            sqlite3_bind_text(q, 3, l.charge.data(), static_cast<int>(l.charge.size()), SQLITE_STATIC);
            sqlite3_step(q);
            sqlite3_reset(q);
        }
        sqlite3_exec(b, "COMMIT", nullptr, nullptr, nullptr);
    }
    const auto t1 = std::chrono::steady_clock::now();
    sqlite3_finalize(q);
    sqlite3_close(b);
    return std::chrono::duration<double>(t1 - t0).count();
}

}  // namespace banc
