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
