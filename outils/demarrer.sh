#!/usr/bin/env bash
# Installs what is needed, builds, starts the demo instance on loopback and the workstation.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
dossier="${MIREVO_CONSTRUCTION:-$racine/construction}"
# The installation's and the build's output go to a log file: the start says the address and the
# account first; a failure shows the end of the log.
mkdir -p "$dossier"
journal="$dossier/demarrage.log"
echo "Installation et construction… (journal : $journal)"
if ! { bash "$racine/outils/installer.sh" && bash "$racine/outils/construire.sh"; } >"$journal" 2>&1; then
    echo "La construction a échoué ; la fin du journal $journal :" >&2
    tail -n 30 "$journal" >&2
    exit 1
fi
port="${MIREVO_PORT:-8765}"
base="${MIREVO_BASE_DEMO:-$racine/construction/demo.sqlite3}"
# The demonstration account is a build setting, shared by the workstation and the instance.
reglage() { sed -n "s/^$1:STRING=//p" "$dossier/CMakeCache.txt" 2>/dev/null | head -n 1; }
identifiant="$(reglage MIREVO_DEMO_IDENTIFIANT)"
mot_de_passe="${MIREVO_DEMO_MOT_DE_PASSE:-$(reglage MIREVO_DEMO_MOT_DE_PASSE)}"
# Another password for the demo account goes through the environment (MIREVO_DEMO_MOT_DE_PASSE,
# which the instance reads) or a file readable by its owner only (MIREVO_DEMO_MOT_DE_PASSE_FICHIER),
# never through the command line, which every user of the machine can read.
# --annoncer-demo: the instance offers its account, which the sign-in screen then writes in.
arguments=(--port "$port" --base "$base" --annoncer-demo)
if [[ -n "${MIREVO_DEMO_MOT_DE_PASSE_FICHIER:-}" ]]; then
    arguments+=(--mot-de-passe-fichier "$MIREVO_DEMO_MOT_DE_PASSE_FICHIER")
    mot_de_passe="(celui du fichier $MIREVO_DEMO_MOT_DE_PASSE_FICHIER)"
fi
# Whether the instance's health address answers 200 (bash's own TCP, no other tool needed).
repond() {
    exec 3<>"/dev/tcp/127.0.0.1/$port" || return 1
    printf 'GET /sante/ HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
    local ligne=""
    IFS= read -r -t 2 ligne <&3 || true
    exec 3<&-
    [[ "$ligne" == HTTP/1.?\ 200* ]]
}
# An instance already serving this port (a previous start still running) is the one the window
# uses: a second one would be refused the port, and would only stop there.
if repond 2>/dev/null; then
    echo "Une instance de démonstration répond déjà sur le port $port : elle est reprise."
    instance=""
else
    "$dossier/instance/mirevo-instance" "${arguments[@]}" &
    instance=$!
    trap 'kill "$instance" 2>/dev/null || true' EXIT
fi
# The window starts once the instance answers: a window started before it listens would open on
# « Établissement injoignable ». A first start builds the demo base, which takes a while.
pret=0
for _ in $(seq 1 600); do
    [[ -z "$instance" ]] && { pret=1; break; }
    if ! kill -0 "$instance" 2>/dev/null; then
        echo "L'instance de démonstration s'est arrêtée au démarrage." >&2
        exit 1
    fi
    if repond 2>/dev/null; then
        pret=1
        break
    fi
    sleep 0.1
done
if [[ "$pret" != 1 ]]; then
    echo "L'instance de démonstration ne répond pas sur le port $port après une minute." >&2
    exit 1
fi
cat <<FIN
Instance de démonstration : http://127.0.0.1:$port
Compte de démonstration   : ${identifiant:-demo} / ${mot_de_passe:-demo-mirevo}

Dans la fenêtre qui s'ouvre :
  1. « Votre établissement » : « Essayer la démo » (ou saisissez 127.0.0.1:$port, puis « Continuer »).
  2. « Connexion » : le compte de démonstration est déjà écrit ; appuyez sur « Se connecter ».
  3. « Code de déverrouillage » : choisissez un code (6 chiffres au moins), qui rouvrira le poste sans
     réseau, ou « Plus tard ».
  4. « Première ouverture » : l'école se télécharge, puis l'espace de travail s'ouvre.
Arrêter l'instance (Ctrl+C ici après la fermeture de la fenêtre, ou en fermant la fenêtre) : la
barre d'état passe « Hors ligne » ; relancée, elle repasse « En ligne » d'elle-même.
FIN
# « Essayer la démo » of the first screen goes to the instance started here.
MIREVO_DEMO_ADRESSE="127.0.0.1:$port" "$dossier/mirevo-bureau" "$@"
