#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Skedlo need.
# Only missing packages are installed; sudo is used when not running as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git dpkg-dev file
  qt6-base-dev qt6-base-dev-tools libqt6svg6-dev qt6-webengine-dev
  libgl-dev libxkbcommon-dev
  libcurl4-openssl-dev libssl-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xdotool trayer
  fonts-dejavu-core qt6-translations-l10n
  qtkeychain-qt6-dev libsecret-1-0
)

# A session bus and a Secret Service of their own: the tests (--test) and the sandbox
# (--sandbox) keep every secret out of the user's keyring. The sanitizers and fuzzing: the
# tests only.
case "${1:-}" in
  --test) packages+=(gnome-keyring dbus-daemon dbus-bin clang libclang-rt-14-dev) ;;
  --sandbox) packages+=(gnome-keyring dbus-daemon dbus-bin) ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
