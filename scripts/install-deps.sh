#!/usr/bin/env bash
# Installs the Debian 12 packages Skedlo needs, and only those missing: a second run installs
# nothing and calls neither apt nor sudo. Without root, sudo is used; where there is none, or
# it refuses the user, or it needs a password and no terminal can ask for one, the script
# prints the line root must run and stops. Usage: install-deps.sh [--test | --sandbox |
# --package | --measure | --desktop]; with SKEDLO_DEPS_LIST_ONLY=1 it only prints the packages of that
# choice.
set -euo pipefail

# Building and running the program (the run command).
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-qpa-plugins qt6-translations-l10n
  libfontconfig-dev
  libgl-dev libxkbcommon-dev
  libcurl4-openssl-dev libssl-dev libcpp-httplib-dev
  qtkeychain-qt6-dev libsecret-1-0
  ca-certificates xdg-utils fonts-dejavu-core
)

# A session bus and a Secret Service of their own keep every secret of the tests and of the
# sandbox out of the user's keyring.
own_keyring=(gnome-keyring dbus-daemon dbus-bin)
case "${1:-}" in
  --test)
    # The tests and benchmarks, a display of their own for the window tests (watched through
    # xcb), gdb for the stacks of a started program that hangs, and clang with its sanitizer
    # run-time for the sanitizer build and fuzzing.
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth libxcb1-dev xdotool trayer
      gdb "${own_keyring[@]}" clang libclang-rt-14-dev)
    ;;
  --sandbox) packages+=("${own_keyring[@]}") ;;
  # A desktop of its own to try the sandbox on (scripts/desktop.sh): a display, a window
  # manager, a tray, keys and clicks from a script, and screenshots.
  --desktop) packages+=("${own_keyring[@]}" xvfb xauth openbox trayer xdotool imagemagick) ;;
  --package) packages+=(dpkg-dev file lintian appstream) ;;
  --measure) packages+=(debootstrap) ;;  # scripts/setup-costs.sh
  "") ;;
  *)
    echo "usage: $0 [--test | --sandbox | --package | --measure | --desktop]" >&2
    exit 2
    ;;
esac

if [ "${SKEDLO_DEPS_LIST_ONLY:-}" = 1 ]; then
  echo "${packages[*]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

# What root runs when this script cannot: one line, to copy as it stands.
root_line="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
needs_root() {
  echo "$1" >&2
  echo "These Debian packages are missing: ${missing[*]}" >&2
  echo "Ask root to run this line, then run this script again:" >&2
  echo "  $root_line" >&2
  exit 1
}

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    needs_root "There is no sudo here to install them with."
  fi
  # Ask sudo first whether it takes this user, so that a refusal names the packages instead
  # of ending in the middle of apt's run. sudo reads a password from the terminal, not from
  # standard input.
  if ! sudo -n true 2>/dev/null; then
    if ! { : </dev/tty; } 2>/dev/null; then
      needs_root "sudo needs a password, and this run has no terminal to ask for it."
    fi
    echo "Installing the missing packages needs sudo: ${missing[*]}"
    if ! sudo -v; then
      needs_root "sudo does not let $(id -un) install packages."
    fi
  fi
  as_root=(sudo)
fi

echo "Installing: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q --no-install-recommends "${missing[@]}"
