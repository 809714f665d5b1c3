# Sourced by the shell tests: a scratch folder removed at the end, and the
# ways a test fails or is skipped (status 77, which ctest shows as skipped).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
test_name=$(basename "$0" .sh)
test_name=${test_name%_test}

fail() { echo "$test_name: $*" >&2; exit 1; }
skip() { echo "$test_name: skipped: $*"; exit 77; }

# failing_mkarr FILE: an mkarr that writes part of its output and fails.
failing_mkarr() {
  printf '#!/bin/sh\nprintf "static char" > "$2"\nexit 255\n' >"$1"
  chmod +x "$1"
}

# expect_failure TEXT COMMAND...: the command fails, and says TEXT (blanks
# and line ends taken as one blank).
expect_failure() {
  local text=$1
  shift
  if "$@" >"$work/said" 2>&1; then
    fail "accepted: $*"
  fi
  grep -qF -- "$text" <(tr -s ' \n' ' ' <"$work/said") ||
    { cat "$work/said"; fail "'$*' does not say '$text'"; }
}

# run_cases NAME...: runs the function case_NAME of each in a subshell of
# its own, so that one failure hides no other, and fails naming those that
# failed. A case fails through fail, since set -e is off in a condition.
run_cases() {
  local name failed=()
  for name in "$@"; do
    if (case_"$name"); then
      echo "ok: $name"
    else
      echo "FAILED: $name"
      failed+=("$name")
    fi
  done
  [ ${#failed[@]} = 0 ] || fail "failed: ${failed[*]}"
}
