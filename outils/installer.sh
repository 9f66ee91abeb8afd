#!/usr/bin/env bash
# Installs every Debian package the workstation, its demo instance and its tests need.
# Idempotent: a machine that already has them installs nothing.
set -euo pipefail

PAQUETS=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-charts-dev qt6-pdf-dev
    qt6-translations-l10n qt6-l10n-tools libqt6sql6-sqlite libqt6opengl6-dev libxkbcommon-dev libgl-dev
    qtkeychain-qt6-dev
    libsqlite3-dev sqlite3 libsqlite3-mod-spatialite
    libcurl4-openssl-dev libssl-dev zlib1g-dev libzip-dev libyaml-cpp-dev libfreexl-dev libjemalloc-dev libphonenumber-dev
    nlohmann-json3-dev libcpp-httplib-dev
    libgtest-dev libgmock-dev libbenchmark-dev libqrencode-dev
    gnome-keyring dbus dbus-x11 libsecret-tools
    fonts-dejavu-core fonts-dejavu-extra fontconfig locales tzdata
    xvfb xauth
    ccache clang-format
    strace python3-icalendar poppler-utils
)

manquants=()
for p in "${PAQUETS[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        manquants+=("$p")
    fi
done

if [ "${#manquants[@]}" -gt 0 ]; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${manquants[@]}"
fi

# French locale for the widget tests.
if ! locale -a 2>/dev/null | grep -qi '^fr_FR.utf8$'; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    if [ -f /etc/locale.gen ]; then
        $SUDO sed -i 's/^# *fr_FR.UTF-8 UTF-8/fr_FR.UTF-8 UTF-8/' /etc/locale.gen
        grep -q '^fr_FR.UTF-8 UTF-8' /etc/locale.gen || echo 'fr_FR.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
        $SUDO locale-gen >/dev/null 2>&1 || true
    fi
fi
