#!/usr/bin/env bash
# scripts/install-deps.sh as an ordinary user meets it: no sudo, a sudo that refuses (with and
# without a terminal to ask on), a sudo that lets the user install, and nothing missing.
# Every command it calls that could change the machine (id, dpkg-query, sudo, apt-get) is a
# fake in a folder of the test's own, the only one on PATH.
# Usage: install_deps_test.sh PATH/TO/install-deps.sh
set -uo pipefail
script_under_test="${1:?usage: install_deps_test.sh PATH/TO/install-deps.sh}"
work=$(mktemp -d "${TMPDIR:-/tmp}/skedlo-install-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
bash_tool=$(command -v bash)
script_tool=$(command -v script)  # a pseudo-terminal, as a user's terminal
setsid_tool=$(command -v setsid)  # no controlling terminal, as in CI

fail() {
  echo "FAILED: $1" >&2
  failures=$((failures + 1))
}

# A folder of commands: the real tools the script needs and the fakes. $1: "installed" when
# dpkg-query reports every package installed; $2: the sudo to use (none, refuses, allows).
make_bin() {
  local bin="$work/bin-$1-$2"
  rm -rf "$bin"
  mkdir -p "$bin"
  for tool in bash grep env cat true; do ln -s "$(type -P "$tool")" "$bin/$tool"; done
  cat >"$bin/id" <<'EOF'
#!/bin/bash
case "${1:-}" in -u) echo 1000 ;; -un) echo tester ;; *) echo "uid=1000(tester)" ;; esac
EOF
  if [ "$1" = installed ]; then
    printf '#!/bin/bash\nprintf "install ok installed"\n' >"$bin/dpkg-query"
  else
    printf '#!/bin/bash\nexit 1\n' >"$bin/dpkg-query"
  fi
  printf '#!/bin/bash\necho "apt-get $*" >>"%s/calls"\n' "$work" >"$bin/apt-get"
  case "$2" in
    refuses)
      cat >"$bin/sudo" <<EOF
#!/bin/bash
echo "sudo \$*" >>"$work/calls"
[ "\$1" = -n ] && { echo "sudo: a password is required" >&2; exit 1; }
echo "Sorry, user tester may not run sudo on this host." >&2
exit 1
EOF
      ;;
    allows)
      cat >"$bin/sudo" <<EOF
#!/bin/bash
echo "sudo \$*" >>"$work/calls"
[ "\$1" = -n ] && shift
exec "\$@"
EOF
      ;;
  esac
  chmod +x "$bin"/*
  echo "$bin"
}

# Runs the script with only BIN on PATH, without a controlling terminal (as in CI) or, with
# "terminal" as $2, on a pseudo-terminal of its own. Sets status and output.
run_script() {
  local bin="$1" terminal="${2:-}"
  rm -f "$work/calls"
  if [ "$terminal" = terminal ]; then
    output=$(PATH="$bin" "$script_tool" -qec "$bash_tool $script_under_test --test" /dev/null \
      2>&1 </dev/null)
  else
    output=$(PATH="$bin" "$setsid_tool" -w "$bash_tool" "$script_under_test" --test 2>&1 \
      </dev/null)
  fi
  status=$?
  calls=$(cat "$work/calls" 2>/dev/null || true)
}

expect_root_line() {
  local case_name="$1"
  [ "$status" -ne 0 ] || fail "$case_name: exit status 0"
  grep -q 'apt-get update && apt-get install -y --no-install-recommends .*libgtest-dev' \
    <<<"$output" || fail "$case_name: no line for root in: $output"
  grep -q 'These Debian packages are missing: .*qt6-base-dev' <<<"$output" ||
    fail "$case_name: the missing packages are not named in: $output"
  ! grep -q '^apt-get' <<<"$calls" || fail "$case_name: apt-get ran: $calls"
}

# Each case: name, dpkg state, sudo, terminal, the reason expected in the output.
while IFS='|' read -r name state sudo terminal reason; do
  [ -n "$name" ] || continue
  run_script "$(make_bin "$state" "$sudo")" "$terminal"
  expect_root_line "$name"
  grep -q "$reason" <<<"$output" || fail "$name: '$reason' not in: $output"
done <<'EOF'
no sudo|missing|none||There is no sudo here
sudo refuses, no terminal|missing|refuses||no terminal to ask for it
sudo refuses at the terminal|missing|refuses|terminal|sudo does not let tester install
EOF

# A sudo that lets the user in installs exactly what is missing, without asking for anything.
run_script "$(make_bin missing allows)"
[ "$status" -eq 0 ] || fail "sudo allows: exit $status: $output"
if ! grep -q '^sudo env DEBIAN_FRONTEND=noninteractive apt-get install' <<<"$calls" ||
  ! grep -q '^apt-get install -y -q --no-install-recommends .*libgtest-dev' <<<"$calls"; then
  fail "sudo allows: apt-get install was not run through sudo: $calls"
fi

# Nothing missing: neither sudo nor apt is called, nothing is printed.
run_script "$(make_bin installed allows)"
if [ "$status" -ne 0 ] || [ -n "$output" ] || [ -n "$calls" ]; then
  fail "nothing missing: exit $status, output '$output', calls '$calls'"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed" >&2
  exit 1
fi
echo "install-deps.sh: every case passed"
