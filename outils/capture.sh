#!/usr/bin/env bash
# A picture of the workstation as a new user first sees it: a fresh data folder, the demo
# instance beside it, under a virtual X server. Builds nothing; uses the programs of
# MIREVO_CONSTRUCTION (construction/ by default).   bash outils/capture.sh [picture.png]
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
dossier="$(cd "${MIREVO_CONSTRUCTION:-$racine/construction}" && pwd)"
sortie="$(realpath -m "${1:-capture.png}")"
attente="${MIREVO_CAPTURE_ATTENTE:-5}"
manquants=()
command -v xvfb-run >/dev/null || manquants+=(xvfb xauth)
command -v xwd >/dev/null || manquants+=(x11-apps)
command -v pnmtopng >/dev/null || manquants+=(netpbm)
if [ "${#manquants[@]}" -gt 0 ]; then
    apt-get install -y -qq --no-install-recommends "${manquants[@]}"
fi
travail="$(mktemp -d)"
trap 'rm -rf "$travail"' EXIT
# The user's own folders are never touched: the program gets a home of its own.
export HOME="$travail" XDG_DATA_HOME="$travail/donnees" XDG_CONFIG_HOME="$travail/config"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    set -euo pipefail
    "$1/instance/mirevo-instance" --port 0 --base "$2/demo.sqlite3" >"$2/instance.log" 2>&1 &
    instance=$!
    "$1/mirevo-bureau" >"$2/bureau.log" 2>&1 &
    bureau=$!
    sleep "$4"
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$3"
    kill "$bureau" "$instance" 2>/dev/null || true
    wait || true
' capture "$dossier" "$travail" "$sortie" "$attente"
echo "Capture : $sortie"
