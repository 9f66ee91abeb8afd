#!/usr/bin/env bash
# Builds the workstation and the demo instance (release build) into construction/.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
dossier="${MIREVO_CONSTRUCTION:-$racine/construction}"
# The compiler cache (when installed) serves units compiled with precompiled headers only so.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
cmake -S "$racine" -B "$dossier" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIREVO_TESTS=OFF -DMIREVO_BANCS=ON >/dev/null
# Headers that appear between two builds are not always seen by Qt's meta-object scan of an
# existing build folder: make it scan again (cheap, and only changed files are regenerated).
find "$dossier" -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build "$dossier" --parallel "${MIREVO_JOBS:-$(nproc)}"
