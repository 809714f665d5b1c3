# Sourced by the shell tests: a scratch folder removed at the end, and the
# ways a test fails or is skipped (status 77, which ctest shows as skipped).
# A test ended by a signal (ctest's timeout) removes its folder too, and
# nothing it runs may write a file past 3 GiB: a program that writes
# without end is stopped there, not by a full disk.
work=$(mktemp -d)
# The tests choose their generators themselves; a user's choice in the
# environment must not change their answers.
unset CMAKE_GENERATOR CMAKE_GENERATOR_PLATFORM CMAKE_GENERATOR_TOOLSET CMAKE_GENERATOR_INSTANCE
trap 'rm -rf "$work"' EXIT
ulimit -f $((3 << 20))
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

# ... | holds [GREP OPTIONS] PATTERN: grep's test of its input, read to its
# end, so that the writer never dies of a closed pipe (grep -q leaves at
# its first match, and under pipefail the writer's SIGPIPE fails the check).
holds() { grep -c "$@" >/dev/null; }

# seeded_bytes FILE COUNT [SEED]: COUNT bytes that look random and are the
# same in every run, so that a failure can be repeated.
seeded_bytes() {
  if [ ! -x "$work/seeded-bytes" ]; then
    cat >"$work/seeded-bytes.c" <<'CODE'
#include <stdio.h>
#include <stdlib.h>
int main(int argc, char **argv)
{
    unsigned long long state = strtoull(argv[2], 0, 10) * 6364136223846793005ULL + 1442695040888963407ULL;
    long count = atol(argv[1]);
    for (long i = 0; i < count; i++) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        putchar((int)(state >> 56));
    }
    return fflush(stdout) != 0;
}
CODE
    cc -O2 -o "$work/seeded-bytes" "$work/seeded-bytes.c" || fail "could not build the byte maker"
  fi
  "$work/seeded-bytes" "$2" "${3:-1}" >"$1"
}
