#!/usr/bin/env bash
# The programs are built as distributions build them: the stack protector
# and fortified calls in their code, full RELRO and immediate binding.
#   hardening_test.sh BUILD_DIR MKBIN MKARR
set -euo pipefail
build=$1
shift
. "$(dirname "$0")/shell_support.sh"
for tool in readelf nm; do
  command -v $tool >/dev/null || skip "no $tool"
done
objects=$(find "$build/CMakeFiles" -path '*mkbin_*.dir*' -name '*.o' \
            \( -path '*frame*' -o -path '*load_file*' -o -path '*array_text*' \))
[ -n "$objects" ] || { echo "no objects of the programs' code found"; exit 1; }
# shellcheck disable=SC2086
undefined=$(nm -u $objects)
grep -q ' __stack_chk_fail$' <<<"$undefined" || { echo "no stack protector in the code"; exit 1; }
grep -Eq ' __[a-z]+_chk$' <<<"$undefined" || { echo "no fortified calls in the code"; exit 1; }
for program in "$@"; do
  readelf -lW "$program" | grep -q GNU_RELRO || { echo "$program: no RELRO"; exit 1; }
  readelf -dW "$program" | grep -Eq 'BIND_NOW|FLAGS_1.*NOW' || { echo "$program: no immediate binding"; exit 1; }
done
echo "hardened: stack protector, fortify, full RELRO, immediate binding"
