#!/usr/bin/env bash
# Builds the Debian package in ./build and checks it with lintian, which must find no error
# or warning (no override file, no tag suppressed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --package
bash scripts/build.sh
cmake --build build --target package
deb=$(ls -t build/skedlo_*_amd64.deb | head -n 1)
appstreamcli validate --no-net packaging/example.orvane.Skedlo.metainfo.xml
lintian --fail-on error,warning --display-info "$deb"
echo "$deb: lintian found no error or warning"
