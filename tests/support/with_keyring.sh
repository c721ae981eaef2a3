#!/usr/bin/env bash
# Runs a test program against a real Secret Service of its own: a session bus
# (dbus-run-session), HOME and XDG_RUNTIME_DIR in a fresh 0700 folder, and gnome-keyring's
# secrets component unlocked with a throwaway password. Usage: with_keyring.sh PROGRAM ARGS...
# The sandbox and the footprint script run Skedlo so too, away from the user's keyring.
set -euo pipefail
if [ -z "${SKEDLO_IN_KEYRING_SESSION:-}" ]; then
  export SKEDLO_IN_KEYRING_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi
home=$(mktemp -d "${TMPDIR:-/tmp}/skedlo-keyring.XXXXXX")
chmod 700 "$home"
trap 'kill "${keyring_pid:-0}" 2>/dev/null || true; rm -rf "$home"' EXIT
export HOME="$home" XDG_RUNTIME_DIR="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
printf 'throwaway-test-password' |
  gnome-keyring-daemon --unlock --components=secrets --foreground >/dev/null 2>&1 &
keyring_pid=$!
# The daemon answers on the bus once it has taken its name.
for _ in $(seq 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
      grep -q 'boolean true'; then
    break
  fi
  sleep 0.1
done
"$@"
