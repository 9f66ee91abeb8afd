#!/usr/bin/env bash
# Installs what is needed, builds, starts the demo instance on loopback and the workstation.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
bash "$racine/outils/installer.sh"
bash "$racine/outils/construire.sh"
dossier="${MIREVO_CONSTRUCTION:-$racine/construction}"
port="${MIREVO_PORT:-8765}"
base="${MIREVO_BASE_DEMO:-$racine/construction/demo.sqlite3}"
# Another password for the demo account goes through the environment (MIREVO_DEMO_MOT_DE_PASSE,
# which the instance reads) or a file readable by its owner only (MIREVO_DEMO_MOT_DE_PASSE_FICHIER),
# never through the command line, which every user of the machine can read.
arguments=(--port "$port" --base "$base")
if [[ -n "${MIREVO_DEMO_MOT_DE_PASSE_FICHIER:-}" ]]; then
    arguments+=(--mot-de-passe-fichier "$MIREVO_DEMO_MOT_DE_PASSE_FICHIER")
fi
"$dossier/instance/mirevo-instance" "${arguments[@]}" &
instance=$!
trap 'kill "$instance" 2>/dev/null || true' EXIT
echo "Instance de démonstration : http://127.0.0.1:$port"
echo "Sur l'écran « Votre établissement », saisissez : 127.0.0.1:$port"
"$dossier/mirevo-bureau" "$@"
