#!/usr/bin/env bash
# Builds Skedlo (installing what is missing) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --with-tests
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300
# Everything again under AddressSanitizer and UndefinedBehaviorSanitizer, then fuzzed.
bash scripts/sanitizers.sh
