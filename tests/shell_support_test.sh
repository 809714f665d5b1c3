#!/usr/bin/env bash
# The shell tests' own guards: a test that a signal ends (ctest's timeout)
# leaves no folder behind, what a test runs can't write a file without
# end, and the environment's generator of CMake changes no test.
#   shell_support_test.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/shell_support.sh"
# The generator a user chose in the environment reaches no test.
[ -z "$(CMAKE_GENERATOR=Ninja bash -c ". '$here/shell_support.sh'; echo \${CMAKE_GENERATOR:-}")" ] ||
  fail "CMAKE_GENERATOR from the environment reaches the tests"
# A test that runs until it is ended, with a file in its folder.
cat >"$work/endless_test.sh" <<CODE
. "$here/shell_support.sh"
: >"\$work/left"
echo "\$work" >"$work/its-folder"
while :; do sleep 1; done
CODE
bash "$work/endless_test.sh" &
pid=$!
for _ in $(seq 50); do [ -s "$work/its-folder" ] && break; sleep 0.1; done
folder=$(cat "$work/its-folder")
[ -f "$folder/left" ] || fail "the endless test made no folder"
kill -TERM $pid
wait $pid || true
[ ! -e "$folder" ] || fail "a test ended by SIGTERM left $folder"
# What the tests run inherits the limit on a file's size.
[ "$(bash -c 'ulimit -f')" != unlimited ] || fail "a program under test may write without end"
echo "shell support: an ended test leaves nothing, files are bounded, the generator is the test's"
