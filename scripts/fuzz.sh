#!/usr/bin/env bash
# Builds the core with AddressSanitizer and UndefinedBehaviorSanitizer (clang) in
# ./build-fuzz and runs each fuzz target for FUZZ_SECONDS (default 30) from its seed corpus
# in fuzz/corpus. A crash, a sanitizer report, a broken round trip or an input that takes
# longer than 10 s fails the run; the input is left in build-fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
seconds="${FUZZ_SECONDS:-30}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSKEDLO_FUZZ=ON -DSKEDLO_WERROR="$([ "${CI:-}" = true ] && echo ON || echo OFF)" >/dev/null
cmake --build build-fuzz --parallel "$(nproc)"
mkdir -p build-fuzz/findings
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
for target in history marker_escape settings vk_answer; do
  corpus="build-fuzz/corpus/$target"
  mkdir -p "$corpus"
  cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
  echo "fuzzing $target for ${seconds} s"
  ./build-fuzz/fuzz/"${target}_fuzz" "$corpus" -max_total_time="$seconds" -timeout=10 \
    -max_len=65536 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/findings/"$target"- 2>&1 | tail -n 12
done
