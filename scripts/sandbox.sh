#!/usr/bin/env bash
# Try Skedlo without a VK account: starts the local VK stand-in on 127.0.0.1 and Skedlo in
# a throwaway profile whose every host points at the stand-in. Nothing of your own settings
# or data is read or changed: Skedlo runs on a session bus of its own, so its secrets go to a
# throwaway gnome-keyring and never into yours. Ends the stand-in
# when Skedlo ends and removes the profile.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --sandbox
bash scripts/build.sh

profile=$(mktemp -d "${TMPDIR:-/tmp}/skedlo-sandbox.XXXXXX")
mkdir -p "$profile/standin" "$profile/config/Orvane Software" "$profile/data"
cat > "$profile/standin/update.txt" <<'UPDATE'
401
Публикация в несколько сообществ одной записью
Предпросмотр записи перед публикацией
Импорт записей из таблиц
Это описание приходит от песочницы
UPDATE

./build/bin/vk-standin --folder "$profile/standin" --update-file "$profile/standin/update.txt" \
  > "$profile/standin/out.log" 2>&1 &
standin=$!
trap 'kill "$standin" 2>/dev/null || true; rm -rf "$profile"' EXIT
for _ in $(seq 50); do
  grep -q '^access token:' "$profile/standin/out.log" 2>/dev/null && break
  sleep 0.1
done
https_host=$(sed -n 's#.*listening on https://\([^ ]*\) and http://\([^ ]*\)$#\1#p' "$profile/standin/out.log")
http_host=$(sed -n 's#.*listening on https://\([^ ]*\) and http://\([^ ]*\)$#\2#p' "$profile/standin/out.log")
if [ -z "$https_host" ]; then
  cat "$profile/standin/out.log" >&2
  exit 1
fi

cat > "$profile/config/Orvane Software/Skedlo.conf" <<SETTINGS
VKApiHost=sz:$https_host
VKOAuthHost=sz:$https_host
VKIDHost=sz:$https_host
VKWebHost=sz:$https_host
MakerMainHost=sz:$http_host
MakerFreeHost=sz:$http_host
VKAppId=sz:1234567
TrustedCertFile=sz:$profile/standin/standin-cert.pem
CountRuns=dword:2
OPT_SaveOnClose=dword:1
SETTINGS

cat <<INFO
Skedlo sandbox
  profile:     $profile
  walls page:  https://$https_host/walls   (its certificate: $profile/standin/standin-cert.pem)
Sign in with "Войти VK" and press "Разрешить" on the stand-in's page (VK ID: the window
closes by itself). /control/expire-tokens on the stand-in makes the access token run out
(Skedlo renews it); /control/revoke-refresh makes renewal fail (Skedlo asks to sign in).
The reserve sign-in (it appears after two browser attempts without a token) takes
user@example.org / secret. Plan a post for a community such as 123, or for
https://$https_host/club123, and watch it appear on the walls page.
INFO

# Qt WebEngine's own sandbox cannot run as root; the sign-in browser needs it off then.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
mkdir -m 700 "$profile/runtime"
tests/support/with_keyring.sh env HOME="$profile" XDG_CONFIG_HOME="$profile/config" \
  XDG_DATA_HOME="$profile/data" XDG_RUNTIME_DIR="$profile/runtime" ./build/bin/skedlo
