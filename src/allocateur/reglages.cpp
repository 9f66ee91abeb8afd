// jemalloc's settings for this process, read when it starts. Pages freed go back to the system
// within a quarter of a second (its default, ten seconds, would keep the whole working set of a
// first download, rows decoded on one thread and freed on another, for the length of it), and
// that work is done by jemalloc's own threads rather than inside the program's allocations, so
// that a list being decoded on the window's thread never pays for it.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "background_thread:true,dirty_decay_ms:250";
}
