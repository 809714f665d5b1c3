#!/usr/bin/env bash
# The programs are built as distributions build them:
#   hardening_test.sh CASE BUILD_DIR MKBIN MKARR
# CASE is one of: code (the stack protector and fortified calls in the
# programs' code), linked (full RELRO and immediate binding).
set -euo pipefail
case=$1 build=$2
shift 2
. "$(dirname "$0")/shell_support.sh"
for tool in readelf nm; do
  command -v $tool >/dev/null || skip "no $tool"
done
case $case in
code)
  objects=$(find "$build/CMakeFiles" -path '*mkbin_*.dir*' -name '*.o' \
              \( -path '*frame*' -o -path '*load_file*' -o -path '*array_text*' \))
  [ -n "$objects" ] || fail "no objects of the programs' code found"
  # shellcheck disable=SC2086
  undefined=$(nm -u $objects)
  grep -q ' __stack_chk_fail$' <<<"$undefined" || fail "no stack protector in the code"
  grep -Eq ' __[a-z]+_chk$' <<<"$undefined" || fail "no fortified calls in the code"
  ;;
linked)
  for program in "$@"; do
    readelf -lW "$program" | holds GNU_RELRO || fail "$program: no RELRO"
    readelf -dW "$program" | holds -E 'BIND_NOW|FLAGS_1.*NOW' || fail "$program: no immediate binding"
  done
  ;;
*) fail "no case $case" ;;
esac
