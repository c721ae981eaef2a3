#!/usr/bin/env bash
# Builds everything again with clang's AddressSanitizer and UndefinedBehaviorSanitizer in
# ./build-fuzz, runs the whole test suite there (leaks reported too), then every fuzz target
# of tests/fuzz for FUZZ_SECONDS (default 20) from its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
source scripts/sanitizer-env.sh
configure_sanitizer_build
cmake --build build-fuzz --parallel "$(nproc)"
rm -rf build-fuzz/findings
echo "The browser sign-in's tests (BrowserModuleTest) run in the plain build only: Qt WebEngine's" \
  "Chromium frees memory with a size of another type inside libQt6WebEngineCore, which" \
  "AddressSanitizer reports as new-delete-type-mismatch and stops at."
ctest --test-dir build-fuzz --output-on-failure --parallel "$(nproc)" --timeout 600 \
  -E '^BrowserModuleTest\.'
for target in history marker_escape settings product_config text_file drop_split vk_answer \
    redirect scrambler update_description; do
  bash scripts/fuzz.sh "$target" "${FUZZ_SECONDS:-20}"
done
