# shellcheck shell=bash
# Sourced by scripts/test.sh and scripts/sanitizers.sh: the stages of the test command. Each
# stage runs whatever became of the ones before it, so that one failure does not hide how the
# rest would do; print_summary then gives a line per stage and, last, one over them all, and
# returns non-zero when anything failed.

stage_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
stage_lines=()
stage_passed_total=0
stage_failed_total=0

# record_stage NAME PASSED FAILED [NOTE]
record_stage() {
  local line
  line=$(printf '%-24s %s passed, %s failed' "$1:" "$2" "$3")
  [ -n "${4:-}" ] && line+=" ($4)"
  stage_lines+=("$line")
  stage_passed_total=$((stage_passed_total + $2))
  stage_failed_total=$((stage_failed_total + $3))
}

# ctest_stage NAME BUILD_DIR CTEST_ARGS...: the test suite of one build, counted from ctest's
# own closing line; the names of the tests that failed go into the stage's line.
ctest_stage() {
  local name="$1" dir="$2"
  shift 2
  local log="$dir/ctest-output.log" status=0
  ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" "$@" 2>&1 | tee "$log" ||
    status=$?
  local closing
  closing=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$closing" ]; then
    record_stage "$name" 0 1 "ctest ran no test, exit $status"
    return
  fi
  local total failed
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$closing")
  failed=$(sed -E 's/^[0-9]+% tests passed, ([0-9]+) tests? failed.*/\1/' <<<"$closing")
  local note=""
  if [ "$failed" -gt 0 ]; then
    note="failed: $(sed -n '/^The following tests FAILED:/,/^$/p' "$log" |
      sed -nE 's/^[[:space:]]+[0-9]+ - ([^ ]+).*/\1/p' | paste -sd ' ' -)"
  elif [ "$status" -ne 0 ]; then
    failed=1
    note="ctest exited $status"
  fi
  record_stage "$name" $((total - failed)) "$failed" "$note"
}

# build_stage NAME COMMAND...: a build that the stage after it needs; a failed build counts as
# one failure, and its tests are not run.
build_stage() {
  local name="$1"
  shift
  if "$@"; then return 0; fi
  record_stage "$name" 0 1 "the build failed: see its output above"
  return 1
}

build_sanitizer_tree() {
  configure_sanitizer_build && cmake --build "$stage_root/build-fuzz" --parallel "$(nproc)"
}

# The sanitizer build with its suite, then every fuzz target for FUZZ_SECONDS (default 20).
sanitizer_stages() {
  # shellcheck source=scripts/sanitizer-env.sh
  source "$stage_root/scripts/sanitizer-env.sh"
  if ! build_stage "sanitizer tests" build_sanitizer_tree; then
    # The targets are built by that build: one failure is enough to tell of it.
    record_stage "fuzz targets" 0 1 "not run: the sanitizer build failed"
    return
  fi
  echo "The browser sign-in's tests (BrowserModuleTest) run in the plain build only: Qt" \
    "WebEngine's Chromium frees memory with a size of another type inside" \
    "libQt6WebEngineCore, which AddressSanitizer reports as new-delete-type-mismatch and" \
    "stops at."
  ctest_stage "sanitizer tests" "$stage_root/build-fuzz" --timeout 600 -E '^BrowserModuleTest\.'
  rm -rf "$stage_root/build-fuzz/findings"
  local passed=0 failed=() target
  for target in history marker_escape settings product_config text_file drop_split vk_answer \
      redirect scrambler update_description; do
    if bash "$stage_root/scripts/fuzz.sh" "$target" "${FUZZ_SECONDS:-20}"; then
      passed=$((passed + 1))
    else
      failed+=("$target")
    fi
  done
  local note=""
  [ ${#failed[@]} -gt 0 ] && note="failed: ${failed[*]}; inputs in build-fuzz/findings/"
  record_stage "fuzz targets" "$passed" ${#failed[@]} "$note"
}

print_summary() {
  echo
  echo "Summary of the test command:"
  local line
  for line in "${stage_lines[@]}"; do echo "  $line"; done
  echo "Overall: $stage_passed_total passed, $stage_failed_total failed"
  [ "$stage_failed_total" -eq 0 ]
}
