#!/usr/bin/env bash
# Runs the sandbox (scripts/sandbox.sh) on a desktop of its own: Xvfb, the openbox window
# manager and a tray (trayer), so the program can be tried and looked at as a user sees it,
# also on a machine without a screen. Prints the display; drive it with xdotool and take a
# screenshot with `DISPLAY=<display> import -window root shot.png`. Usage: desktop.sh [:N]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --desktop
display=${1:-:57}
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done
DISPLAY=$display openbox >/dev/null 2>&1 &
DISPLAY=$display trayer --edge top --align right --widthtype pixel --width 120 \
  --heighttype pixel --height 24 >/dev/null 2>&1 &
echo "desktop on DISPLAY=$display"
DISPLAY=$display bash scripts/sandbox.sh
