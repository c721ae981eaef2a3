#!/usr/bin/env bash
# Installs what is missing, then configures and builds Skedlo in ./build: the program and the
# VK stand-in, and with --with-tests the tests and benchmarks too (with what they need).
# Warnings are errors when CI=true.
set -euo pipefail
cd "$(dirname "$0")/.."
tests=OFF
if [ "${1:-}" = "--with-tests" ]; then
  tests=ON
  bash scripts/install-deps.sh --test
else
  bash scripts/install-deps.sh
fi
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
cmake --preset default -DSKEDLO_WERROR="$werror" -DSKEDLO_BUILD_TESTS="$tests" \
  -DSKEDLO_BUILD_BENCHMARKS="$tests" >/dev/null
cmake --build --preset default --parallel "$(nproc)"
