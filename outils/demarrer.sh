#!/usr/bin/env bash
# Installs what is needed, builds, starts the demo instance on loopback and the workstation.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
bash "$racine/outils/installer.sh"
bash "$racine/outils/construire.sh"
dossier="${MIREVO_CONSTRUCTION:-$racine/construction}"
port="${MIREVO_PORT:-8765}"
base="${MIREVO_BASE_DEMO:-$racine/construction/demo.sqlite3}"
"$dossier/instance/mirevo-instance" --port "$port" --base "$base" &
instance=$!
trap 'kill "$instance" 2>/dev/null || true' EXIT
echo "Instance de démonstration : http://127.0.0.1:$port"
echo "Sur l'écran « Votre établissement », saisissez : 127.0.0.1:$port"
"$dossier/mirevo-bureau" "$@"
