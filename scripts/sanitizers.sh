#!/usr/bin/env bash
# Builds everything again with clang's AddressSanitizer and UndefinedBehaviorSanitizer in
# ./build-fuzz, runs the whole test suite there (leaks reported too), then every fuzz target
# of tests/fuzz for FUZZ_SECONDS (default 20) from its seed corpus, and sums them up.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
bash scripts/install-deps.sh --test || exit 1
source scripts/test-stages.sh
sanitizer_stages
print_summary
