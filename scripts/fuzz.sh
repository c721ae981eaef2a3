#!/usr/bin/env bash
# Runs one fuzz target of tests/fuzz (built with the sanitizers in ./build-fuzz) from its seed
# corpus for SECONDS (default 300): bash scripts/fuzz.sh TARGET [SECONDS], TARGET one of
# history, marker_escape, settings, product_config, text_file, drop_split, vk_answer, redirect,
# scrambler, update_description. A crash, a sanitizer report, a broken property or an input
# that takes longer than 10 s fails the run; the input is left in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:?usage: scripts/fuzz.sh TARGET [SECONDS]}"
seconds="${2:-300}"
source scripts/sanitizer-env.sh
if [ ! -x "build-fuzz/tests/fuzz/${target}_fuzz" ]; then
  bash scripts/install-deps.sh --test
  configure_sanitizer_build
fi
cmake --build build-fuzz --target "${target}_fuzz" >/dev/null
corpus="build-fuzz/corpus/$target"
mkdir -p "$corpus" build-fuzz/findings
cp -n tests/fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
echo "fuzzing $target for $seconds s"
status=0
"./build-fuzz/tests/fuzz/${target}_fuzz" "$corpus" -max_total_time="$seconds" -timeout=10 \
  -max_len=65536 -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix=build-fuzz/findings/"$target"- >build-fuzz/findings/"$target".log 2>&1 ||
  status=$?
tail -n 12 build-fuzz/findings/"$target".log
if [ "$status" -ne 0 ] || ls build-fuzz/findings/"$target"-* >/dev/null 2>&1; then
  echo "fuzz target $target failed: see build-fuzz/findings/" >&2
  exit 1
fi
