#!/usr/bin/env bash
# Start-up time and resident memory of Skedlo against a bare Qt Widgets window of the same
# size and against the least window that shows a queue (bench/list_window: a list view over
# 10,000 lines held in memory, the floor for any program that shows its posts), side by side
# under one Xvfb: launch until the window is shown (asked every 2 ms,
# bench/window_clock), resident memory 2 s later; seven interleaved rounds, medians. Skedlo
# runs signed in, its token in a Secret Service of its own (gnome-keyring on a session bus of
# the script's own), with an empty queue and with 10,000 posts; every host a closed loopback
# port. Then one start with the VK stand-in answering: resident memory at 2 s and 30 s, and
# the libraries loaded in between.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --with-tests >/dev/null

work=$(mktemp -d)
trap 'kill "${standin:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
# The stand-in's folder must exist before it writes its certificate there.
mkdir -p "$work/vk"
./build/bin/vk-standin --folder "$work/vk" >"$work/standin.log" 2>&1 &
standin=$!
for _ in $(seq 50); do grep -q '^access token:' "$work/standin.log" 2>/dev/null && break; sleep 0.1; done
https_host=$(sed -n 's#.*listening on https://\([^ ]*\) and http://.*#\1#p' "$work/standin.log")
token=$(sed -n 's/^access token: *//p' "$work/standin.log")
if [ -z "$token" ] || [ -z "$https_host" ]; then
  echo "the VK stand-in did not start:" >&2
  cat "$work/standin.log" >&2
  exit 1
fi

# Three profiles: empty queue, 10,000 posts, 10,000 posts with the stand-in as VK.
python3 - "$work" config/skedlo-product.conf "$token" "$https_host" <<'PY'
import base64, os, sys
work, product, token, standin = sys.argv[1:5]
conf = dict(l.split('=', 1) for l in open(product, encoding='utf-8').read().splitlines()
            if '=' in l and not l.startswith('#'))
key, rep = conf['CrypterKey'], conf['CrypterReplacements']
b = lambda s: base64.b64encode(bytes(ord(c) if ord(c) < 256 else 63 for c in s)).decode('latin1')
scrambled = b(''.join(chr(ord(c) ^ ord(key[i % len(key)])) for i, c in enumerate(b(token))))
for a, r in zip('+/=', rep):
    scrambled = scrambled.replace(a, r)
names = ('VKApiHost', 'VKOAuthHost', 'VKWebHost', 'VKIDHost', 'MakerMainHost', 'MakerFreeHost')
for profile, posts, host in (('empty', 0, '127.0.0.1:9'), ('posts', 10000, '127.0.0.1:9'),
                             ('standin', 10000, standin)):
    home = f'{work}/{profile}'
    os.makedirs(f'{home}/config/Orvane Software', exist_ok=True)
    os.makedirs(f'{home}/data/Orvane Software/Skedlo', exist_ok=True)
    hosts = ''.join(f'{h}=sz:{host}\n' for h in names)
    trusted = f'TrustedCertFile=sz:{work}/vk/standin-cert.pem\n' if profile == 'standin' else ''
    open(f'{home}/config/Orvane Software/Skedlo.conf', 'w').write(
        f'SaveToken=dword:1\nToken=sz:{scrambled}\nCountRuns=dword:5\nLastUpdate=sz:2026-12-14\n'
        f'{hosts}{trusted}')
    with open(f'{home}/data/Orvane Software/Skedlo/history.dat', 'w', encoding='utf-8-sig',
              newline='') as f:
        for i in range(posts):
            f.write(f'---item_start---\r\nClubID_S:{100000 + i % 50}:ClubID_E\r\n'
                    f'UserDate_S:{1 + i % 28:02d}.{1 + i % 12:02d}.2031:UserDate_E\r\n'
                    f'UserTime_S:09:00:00:UserTime_E\r\nUserMSG_S:Анонс встречи клуба номер {i:05d}'
                    f':UserMSG_E\r\nUserLink_S:https://example.org/{i}:UserLink_E\r\n'
                    f'UserSign_S:0:UserSign_E\r\nSend_S:0:Send_E\r\n---item_end---\r\n')
PY

cat >"$work/rounds.py" <<'PY'
import os, statistics, subprocess, sys
work = sys.argv[1]
clock = './build/bench/window_clock'
title = 'Список заданий на отложенный постинг'
def run(program, name, profile=None, marks='2'):
    env = dict(os.environ)
    if profile:
        home = f'{work}/{profile}'
        env.update(HOME=home, XDG_CONFIG_HOME=f'{home}/config', XDG_DATA_HOME=f'{home}/data')
    done = subprocess.run([clock, name, marks, program], env=env, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f'{program} ({profile or "bare"}): no window\n{done.stdout}{done.stderr}')
    out = done.stdout.splitlines()
    return [int(v) for v in out[0].split()], [l[6:] for l in out[1:] if l.startswith('late: ')]
bare = ('./build/bench/minimal_window', 'Minimal Qt window', None)
cases = {'bare window': bare,
         'list window, 10,000 lines': ('./build/bench/list_window', 'List Qt window', None),
         'Skedlo, empty queue': ('./build/bin/skedlo', title, 'empty'),
         'Skedlo, 10,000 posts': ('./build/bin/skedlo', title, 'posts')}
for case in cases.values():  # the first start moves the token into the keyring; caches warm
    run(*case)
results = {name: [] for name in cases}
for _ in range(7):
    for name, case in cases.items():
        results[name].append(run(*case)[0])
base_ms = statistics.median(r[0] for r in results['bare window'])
base_kib = statistics.median(r[1] for r in results['bare window'])
print(f'{"":26} {"start (ms)":>12} {"resident (MiB)":>16}')
for name, rounds in results.items():
    ms = statistics.median(r[0] for r in rounds)
    kib = statistics.median(r[1] for r in rounds)
    print(f'{name:26} {ms:7.0f} {ms / base_ms:4.2f}x {kib / 1024:10.1f} {kib / base_kib:4.2f}x')
print('goals with 10,000 posts: start <= 1.50x, resident <= 1.90x')
values, late = run('./build/bin/skedlo', title, 'standin', '2,30')
print(f'with the stand-in answering: resident {values[1] / 1024:.1f} MiB at 2 s, '
      f'{values[2] / 1024:.1f} MiB at 30 s; loaded in between:')
for library in late:
    print(f'  {library}')
PY

# -noreset: the server stays up between the programs, as a desktop's does.
xvfb-run -a -s "-screen 0 1280x800x24 -noreset" \
  tests/support/with_keyring.sh python3 "$work/rounds.py" "$work"
