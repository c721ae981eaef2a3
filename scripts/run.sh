#!/usr/bin/env bash
# Builds Skedlo (installing what is missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec ./build/bin/skedlo
