// What `mirevo-xls` keeps once its workbook is open: FreeXL reads a file from outside with code
// that has read past its buffers, so the process that runs it may do little else. Before the file
// is opened its time and memory are capped; once it is open, a seccomp filter (where the kernel
// has one) refuses every call that opens a file, makes a socket, starts a program or a process,
// changes the file tree or raises a limit. Without a filter, no new descriptor can be made at all.
#pragma once

namespace confinement {

// The most processor time the reader takes, in seconds; past it the kernel ends it.
inline constexpr int SECONDES_MAX = 30;

// Caps the process's processor time and (without the sanitizers, which reserve far more address
// space) its memory, and keeps it from leaving a core file. Never fails.
void plafonner();

// Closes the process to files, sockets and processes for the rest of its life. True when the
// seccomp filter holds; false when the kernel has none (the descriptor limit holds then).
bool resserrer();

}  // namespace confinement
