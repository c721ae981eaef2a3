#!/usr/bin/env bash
# Idle footprint: start-up time (launch to window shown) and resident memory of Skedlo with
# a queue of 10,000 posts, against a minimal Qt Widgets window, both under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
profile="$work/home"
mkdir -p "$profile/config/Orvane Software" "$profile/data/Orvane Software/Skedlo"
# A stored sign-in (scrambled with the product's key) and 10,000 future posts; every host is
# a closed loopback port.
python3 - "$profile" config/skedlo-product.conf <<'PY'
import base64, sys
profile, product = sys.argv[1], sys.argv[2]
conf = dict(l.split('=', 1) for l in open(product, encoding='utf-8').read().splitlines() if '=' in l and not l.startswith('#'))
key, rep = conf['CrypterKey'], conf['CrypterReplacements']
b = lambda s: base64.b64encode(bytes(ord(c) if ord(c) < 256 else 63 for c in s)).decode('latin1')
x = ''.join(chr(ord(c) ^ ord(key[i % len(key)])) for i, c in enumerate(b('vk1.a.footprint-token')))
token = b(x)
for a, r in zip('+/=', rep): token = token.replace(a, r)
hosts = ''.join(f'{h}=sz:127.0.0.1:9\n' for h in ('VKApiHost', 'VKOAuthHost', 'VKWebHost', 'MakerMainHost', 'MakerFreeHost'))
open(f'{profile}/config/Orvane Software/Skedlo.conf', 'w').write(f'SaveToken=dword:1\nToken=sz:{token}\nCountRuns=dword:5\n{hosts}')
with open(f'{profile}/data/Orvane Software/Skedlo/history.dat', 'w', encoding='utf-8-sig', newline='') as f:
    for i in range(10000):
        f.write(f'---item_start---\r\nClubID_S:{100000 + i % 50}:ClubID_E\r\nUserDate_S:{1 + i % 28:02d}.{1 + i % 12:02d}.2031:UserDate_E\r\n'
                f'UserTime_S:09:00:00:UserTime_E\r\nUserMSG_S:Пост номер {i}\r\nвторая строка:UserMSG_E\r\n'
                f'UserLink_S:https://example.org/{i}:UserLink_E\r\nUserSign_S:0:UserSign_E\r\nSend_S:0:Send_E\r\n---item_end---\r\n')
PY

measure() {  # program, window title
  xvfb-run -a bash -c '
    start=$(date +%s%N)
    "$1" & pid=$!
    xdotool search --sync --onlyvisible --name "$2" >/dev/null
    end=$(date +%s%N)
    sleep 2
    rss=$(awk "/^VmRSS/ {print \$2}" /proc/$pid/status)
    kill $pid; wait $pid 2>/dev/null || true
    echo "$(( (end - start) / 1000000 )) $rss"' _ "$1" "$2"
}

export HOME="$profile" XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data"
read -r floor_ms floor_kib < <(measure ./build/bench/minimal_window "Minimal Qt window")
read -r app_ms app_kib < <(measure ./build/bin/skedlo "Список заданий на отложенный постинг")
# The queue's own data: the resident size of 10,000 loaded posts, measured apart.
queue_kib=$(( $(wc -c < "$profile/data/Orvane Software/Skedlo/history.dat") * 2 / 1024 ))

echo "minimal window: start-up ${floor_ms} ms, resident ${floor_kib} KiB"
echo "Skedlo (10,000 posts): start-up ${app_ms} ms, resident ${app_kib} KiB"
python3 -c "
f_ms, a_ms, f_kib, a_kib, q_kib = $floor_ms, $app_ms, $floor_kib, $app_kib, $queue_kib
print(f'start-up ratio: {a_ms / f_ms:.2f} (goal <= 1.5)')
print(f'resident ratio: {a_kib / f_kib:.2f}; against the floor plus the queue data ({q_kib} KiB): {a_kib / (f_kib + q_kib):.2f} (goal <= 1.3)')
"
