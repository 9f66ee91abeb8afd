#!/usr/bin/env bash
# Installs what is needed, builds every test with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs them all. Extra arguments go to ctest (for example: -L socle).
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
bash "$racine/outils/installer.sh"
dossier="${MIREVO_CONSTRUCTION_TESTS:-$racine/construction-tests}"
# The compiler cache (when installed) keys on paths relative to the root, so that a fresh clone
# elsewhere reuses what an earlier build of the same sources compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$racine}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-25G}"
# The libraries and the test programs use precompiled headers: the cache serves their units only
# when it is told to ignore the headers' times and the macros a precompiled header defines.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
cmake -S "$racine" -B "$dossier" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMIREVO_SANITIZERS=ON -DMIREVO_TESTS=ON \
    -DMIREVO_BANCS=ON -DMIREVO_BIBLIOTHEQUES_PARTAGEES=ON >/dev/null
# Headers that appear between two builds are not always seen by Qt's meta-object scan of an
# existing build folder: make it scan again (cheap, and only changed files are regenerated).
find "$dossier" -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build "$dossier" --parallel "${MIREVO_JOBS:-$(nproc)}"
# The leak check does not follow the thread-local blocks of libraries loaded later (the print and
# image plugins): the sanitizer of this compiler misreads them under the system's C library and its
# leak check then crashes at the program's end, the test passed.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=0:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$racine/outils/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$racine/outils/ubsan.supp"
cd "$dossier"
ctest --output-on-failure --parallel "${MIREVO_JOBS:-$(nproc)}" --timeout 600 "$@"
