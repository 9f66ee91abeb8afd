// What `mirevo-xls` may do: FreeXL reads a file from outside with code that has read past its
// buffers, so the process that runs it may do little else. At its start it leaves the caller's
// session and terminal, closes every descriptor it inherited beyond the standard three, caps its
// time and memory, and installs a seccomp filter (where the kernel has one) before it reads one
// byte of the workbook: no socket, no connection, no program or process, no signal to another
// process (nor a descriptor made to signal one), no other process traced, read, written,
// re-prioritised or re-scheduled, no file of another process under /proc, no file opened for
// writing, no change to the file tree, no raised limit, no character pushed into a terminal (nor
// a terminal opened), no System V object of another process. Once the workbook is open, a second
// filter refuses every open as well. Without filters, no new descriptor can be made once the
// workbook is open.
#pragma once

namespace confinement {

// The most processor time the reader takes, in seconds; past it the kernel ends it.
inline constexpr int SECONDES_MAX = 30;

// Caps the process's processor time and (without the sanitizers, which reserve far more address
// space) its memory, and keeps it from leaving a core file. Never fails.
void plafonner();

// Closes every descriptor above the standard three (the caller's, inherited). Never fails.
void fermer_les_heritages();

// Leaves the caller's session and process group for a session of its own, without a controlling
// terminal: a terminal the workstation was started from is not the reader's. Never fails.
void a_part();

// Closes the process to sockets, processes (its own signals, priority and scheduling only), the
// other processes' files under /proc, writes to files and changes of the file tree for the rest of
// its life; files may still be opened for reading. True when the seccomp filter holds.
bool enfermer();

// Closes the process to files, sockets and processes for the rest of its life. True when the
// seccomp filter holds; false when the kernel has none (the descriptor limit holds then).
bool resserrer();

}  // namespace confinement
