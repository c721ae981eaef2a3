#!/usr/bin/env bash
# Long random runs of the model test, one seed per core at a time, outside the test command.
#
#   scripts/model-long.sh [-n SEEDS] [-m STEPS] [-f FIRST] [-j JOBS] [-o SUMMARY] [-s]
#
#   -n SEEDS   how many seeds (default 30)
#   -m STEPS   steps per seed (default 2000)
#   -f FIRST   the first seed (default 1000); the seeds are FIRST .. FIRST+SEEDS-1
#   -j JOBS    seeds run at once (default: every core)
#   -o SUMMARY the summary file (default build/model-long/summary.txt)
#   -s         cut a failing seed down to its shortest list of steps (slow); without it each
#              seed only says whether and where it fails (MODEL_NO_SHRINK)
#
# Each seed's whole output is kept beside the summary (seed-<n>.log). The summary has a line a
# seed: the seed, the steps run, "pass" or what broke (with the shortest steps when -s), and
# at the end the seeds, the steps in all and the count of violations. The exit status is 1
# when a seed failed. Needs the tests built (cmake --preset default -DSKEDLO_BUILD_TESTS=ON);
# MODEL_BINARY names another copy of skedlo_publish_tests (one a rebuild will not replace).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
binary="${MODEL_BINARY:-$root/build/tests/skedlo_publish_tests}"
seeds=30
steps=2000
first=1000
jobs="$(nproc)"
summary="$root/build/model-long/summary.txt"
shrink=0
while getopts "n:m:f:j:o:s" option; do
    case "$option" in
        n) seeds="$OPTARG" ;;
        m) steps="$OPTARG" ;;
        f) first="$OPTARG" ;;
        j) jobs="$OPTARG" ;;
        o) summary="$OPTARG" ;;
        s) shrink=1 ;;
        *) sed -n '2,19p' "$0" >&2; exit 2 ;;
    esac
done
if [[ ! -x "$binary" ]]; then
    echo "no $binary: build the tests first" >&2
    exit 2
fi
out="$(dirname "$summary")"
mkdir -p "$out"

# One seed: its output to its log, its result as one line in its .result file.
run_seed() {
    local seed="$1" log="$out/seed-$1.log" result line
    if [[ "$shrink" == 1 ]]; then
        MODEL_SEED="$seed" MODEL_STEPS="$steps" \
            "$binary" --gtest_filter='ModelTest.*' >"$log" 2>&1 || true
    else
        MODEL_SEED="$seed" MODEL_STEPS="$steps" MODEL_NO_SHRINK=1 \
            "$binary" --gtest_filter='ModelTest.*' >"$log" 2>&1 || true
    fi
    local ran
    ran="$(sed -n 's/^Model test: \([0-9]*\) steps.*/\1/p' "$log" | tail -1)"
    if grep -q "^\[  PASSED  \] 1 test" "$log"; then
        result="pass"
    else
        line="$(grep -m1 "Seed $seed: after step" "$log" || true)"
        result="FAIL ${line:-no result (crash or hang: see seed-$seed.log)}"
        local replay
        replay="$(grep -m1 '^MODEL_REPLAY=' "$log" || true)"
        [[ -n "$replay" ]] && result="$result | $replay"
    fi
    echo "seed $seed steps ${ran:-0} $result" >"$out/seed-$seed.result"
}
export -f run_seed
export binary steps out shrink
export QT_QPA_PLATFORM=offscreen

rm -f "$out"/seed-*.result "$out"/seed-*.log
seq "$first" $((first + seeds - 1)) | xargs -P "$jobs" -I{} bash -c 'run_seed {}'

{
    echo "model-long: $seeds seeds from $first, $steps steps each, $jobs at once, $(date -u +%FT%TZ)"
    for seed in $(seq "$first" $((first + seeds - 1))); do cat "$out/seed-$seed.result"; done
    total="$(cat "$out"/seed-*.result | awk '{s += $4} END {print s + 0}')"
    failed="$(cat "$out"/seed-*.result | grep -c " FAIL " || true)"
    echo "total: $seeds seeds, $total steps, $failed violations"
} >"$summary"
cat "$summary"
grep -q " FAIL " "$out"/seed-*.result && exit 1
exit 0
