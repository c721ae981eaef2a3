#!/usr/bin/env bash
# Builds Skedlo (installing what is missing) and runs every test: the plain build's suite, the
# same suite built again under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz
# target. Every stage runs even when one before it failed; the last lines sum them up, and the
# exit status is non-zero when anything failed.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
source scripts/test-stages.sh
# Without the packages nothing below can run; the installer has said why.
bash scripts/install-deps.sh --test || exit 1
if build_stage "plain tests" bash scripts/build.sh --with-tests; then
  ctest_stage "plain tests" build --timeout 300
fi
sanitizer_stages
print_summary
