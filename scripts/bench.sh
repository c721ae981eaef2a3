#!/usr/bin/env bash
# Builds Skedlo (installing what is missing) and prints the benchmark figures: medians of the
# queue file and task list benchmarks, a three-photo publication against the local VK stand-in,
# how long the window's event loop stalls while a five-photo post is published, and the API
# calls VK's postponed posts cost.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --with-tests
./build/bench/skedlo_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_display_aggregates_only=true "$@" 2>&1 | grep -E '^Benchmark|median'
./build/bench/skedlo_ui_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_display_aggregates_only=true 2>&1 | grep -E '^Benchmark|median'
QT_QPA_PLATFORM=offscreen ./build/bench/skedlo_publish_bench 2>&1 | grep -E '^Benchmark|^BM_'
./build/bench/skedlo_publish_stall 2>/dev/null
./build/bench/skedlo_postponed_calls 2>/dev/null
./build/bench/skedlo_signin_footprint ./build/bin/libskedlo_browser.so 2>/dev/null | grep resident
