#!/usr/bin/env bash
# Builds Skedlo (installing what is missing) and prints the benchmark medians.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
./build/bench/skedlo_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_display_aggregates_only=true "$@" 2>&1 | grep -E '^Benchmark|median'
