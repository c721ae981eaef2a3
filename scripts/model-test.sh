#!/usr/bin/env bash
# Runs the post's random model test longer than the test command does: one seed, that many
# steps, against the local VK stand-in. Prints the steps per second and which cells of the
# post's table were reached; a failure prints the shortest list of steps that still fails,
# to run again with MODEL_REPLAY="...".
#   bash scripts/model-test.sh SEED STEPS
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 2 ]; then
  echo "usage: bash scripts/model-test.sh SEED STEPS" >&2
  exit 2
fi
bash scripts/build.sh --with-tests >/dev/null
MODEL_SEED="$1" MODEL_STEPS="$2" QT_QPA_PLATFORM=offscreen \
  ./build/tests/skedlo_publish_tests --gtest_filter='ModelTest.*'
