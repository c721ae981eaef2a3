#!/usr/bin/env bash
# Installs what is missing, then configures and builds Skedlo in ./build.
# Warnings are errors when CI=true.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
cmake --preset default -DSKEDLO_WERROR="$werror" "$@"
cmake --build --preset default --parallel "$(nproc)"
