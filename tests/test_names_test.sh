#!/usr/bin/env bash
# Every test's name is short and plain ASCII, so that the log of a run is
# readable and valid UTF-8, and says what it holds: none ends in a bare
# number, the index of a case.
#   test_names_test.sh BUILD_DIR
set -euo pipefail
. "$(dirname "$0")/shell_support.sh"
names=$(ctest --test-dir "$1" -N | sed -n 's/^ *Test *#[0-9]*: //p')
[ -n "$names" ] || fail "no tests listed"
bad=$(LC_ALL=C awk 'length($0) > 100 || /[^ -~]/' <<<"$names")
[ -z "$bad" ] || { echo "$bad"; fail "names over 100 characters or not plain ASCII"; }
numbered=$(grep -E '/[0-9]+$' <<<"$names" || true)
[ -z "$numbered" ] || { echo "$numbered"; fail "names that are a case's number alone"; }
echo "test names: $(wc -l <<<"$names") short ASCII names"
