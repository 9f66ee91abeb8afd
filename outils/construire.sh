#!/usr/bin/env bash
# Builds the workstation and the demo instance (release build) into construction/.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
dossier="${MIREVO_CONSTRUCTION:-$racine/construction}"
cmake -S "$racine" -B "$dossier" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIREVO_TESTS=OFF -DMIREVO_BANCS=ON >/dev/null
cmake --build "$dossier" --parallel "${MIREVO_JOBS:-$(nproc)}"
