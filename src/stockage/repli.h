// The write-ahead log of the local base folded back off the threads that write: SQLite folds it at
// the commit that makes it long enough, on the committing thread, which for the window's writes (an
// import queuing a thousand lines, a grade typed) held the window a quarter of a second each time.
// A connection handed to `confier` instead notes, at each commit, how long the log has grown; past
// its bound, one thread of the process folds it back (a passive checkpoint: it waits for no reader
// nor writer, and leaves what they still need for the next time).
#pragma once

#include <QString>

#include <thread>

struct sqlite3;

namespace repli {

// SQLite's own bound, in pages of the log.
inline constexpr int PAGES_PAR_DEFAUT = 1000;

// From now on the log of `base` (the file at `chemin`) is folded back by the folding thread once
// a commit of this connection leaves it at least `pages` long. Replaces SQLite's own folding on
// this connection. Call on the connection's thread, before its first write.
void confier(sqlite3* base, const QString& chemin, int pages = PAGES_PAR_DEFAUT);

// The logs folded back so far in this process, and the thread that folds them (for the tests).
long long replis();
std::thread::id fil_du_repli();
// Waits until every log asked for so far is folded back (or `ms` passed); true when none waits.
bool attendre(int ms = 5000);

}  // namespace repli
