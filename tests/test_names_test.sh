#!/usr/bin/env bash
# Every test's name is short and plain ASCII, so that the log of a run is
# readable and valid UTF-8.
#   test_names_test.sh BUILD_DIR
set -euo pipefail
. "$(dirname "$0")/shell_support.sh"
names=$(ctest --test-dir "$1" -N | sed -n 's/^ *Test *#[0-9]*: //p')
[ -n "$names" ] || fail "no tests listed"
bad=$(LC_ALL=C awk 'length($0) > 100 || /[^ -~]/' <<<"$names")
[ -z "$bad" ] || { echo "$bad"; fail "names over 100 characters or not plain ASCII"; }
echo "test names: $(wc -l <<<"$names") short ASCII names"
