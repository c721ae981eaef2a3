#!/usr/bin/env bash
# Measures what the README's setup costs on a minimal Debian 12: makes one with debootstrap
# (--variant=minbase) in a temporary folder and asks apt there, without installing anything,
# what the packages of the run command and of the test command download and take on disk.
# Root only.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --measure
root=$(mktemp -d "${TMPDIR:-/tmp}/skedlo-minbase.XXXXXX")
trap 'rm -rf "$root"' EXIT
debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >/dev/null
chroot "$root" apt-get update -q >/dev/null
for mode in "" --test; do
  packages=$(SKEDLO_DEPS_LIST_ONLY=1 bash scripts/install-deps.sh $mode)
  # shellcheck disable=SC2086
  sizes=$(chroot "$root" apt-get install --no-install-recommends --assume-no $packages 2>&1 |
    grep -E '^(Need to get|After this operation)' | tr '\n' ' ' || true)
  echo "${mode:-run command}: $sizes"
done
