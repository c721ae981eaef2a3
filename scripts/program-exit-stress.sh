#!/usr/bin/env bash
# Runs one test of the program tests again and again in the sanitizer build (./build-fuzz),
# several copies at once while busy loops take the cores, as on a machine running the whole
# test command: an end of the program that goes wrong only now and then under load (a
# sanitizer's report at exit after SIGTERM) shows here. Every failing run's output is kept and
# the first one printed; exit status 1 when any run failed.
# Usage: program-exit-stress.sh [GTEST_FILTER] [COPIES] [RUNS_PER_COPY]
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
filter="${1:-ProgramTest.StoredSignInOpensTheMainWindowAndSigtermSavesTheQueue}"
copies="${2:-$(nproc)}"
runs="${3:-40}"
tests=build-fuzz/tests/skedlo_program_tests
if [ ! -x "$tests" ]; then
  echo "build the sanitizer tree first: scripts/sanitizers.sh, or the target skedlo_program_tests in build-fuzz" >&2
  exit 2
fi
# shellcheck source=scripts/sanitizer-env.sh
source scripts/sanitizer-env.sh
out="$(mktemp -d)"
loads=()
cleanup() {
  local pid
  for pid in "${loads[@]}"; do kill "$pid" 2>/dev/null; done
}
trap cleanup EXIT
for _ in $(seq "$copies"); do
  (while :; do :; done) &
  loads+=("$!")
done
for copy in $(seq "$copies"); do
  (
    for run in $(seq "$runs"); do
      log="$out/run-$copy-$run.txt"
      if "$tests" --gtest_filter="$filter" >"$log" 2>&1; then rm -f "$log"; fi
    done
  ) &
done
wait_for_copies() {
  local pid
  for pid in $(jobs -p); do
    case " ${loads[*]} " in *" $pid "*) continue ;; esac
    wait "$pid"
  done
}
wait_for_copies
failed=$(find "$out" -name 'run-*.txt' | wc -l)
echo "$filter: $((copies * runs - failed)) of $((copies * runs)) runs passed (kept in $out)"
if [ "$failed" -gt 0 ]; then
  cat "$(find "$out" -name 'run-*.txt' | head -n 1)"
  exit 1
fi
