// jemalloc's settings for this process, read when it starts. Pages freed go back to the system
// within a quarter of a second: its default, ten seconds, would keep the whole working set of a
// first download (rows decoded on one thread, freed on another) for the length of it.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "dirty_decay_ms:250";
}
