#!/usr/bin/env bash
# The pattern rules of examples/Makefile take the bundled load file to its
# array, and make it again when the load file changes.
#   make_test.sh MKBIN MKARR EXAMPLES_DIR
set -euo pipefail
command -v make >/dev/null || { echo "no make: skipped"; exit 77; }
mkbin=$1 mkarr=$2 examples=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$examples/Makefile" "$examples/prog.TLD" "$work/"
cd "$work"
make -s MKBIN="$mkbin" MKARR="$mkarr" prog.ARR
expected='static char prog[] = {
    0x48,0x65,0x6c,0x6c,0x6f,0x21,0x00,0x00,
    0x00,0xde,0xad,0xbe,0xef
};'
[ "$(cat prog.ARR)" = "$expected" ] || { echo "unexpected prog.ARR:"; cat prog.ARR; exit 1; }
# A one-byte image: header, data record of 0x7F, end record.
sleep 1
printf '\000\000\012\000\000\001\000\177\005' > prog.TLD
make -s MKBIN="$mkbin" MKARR="$mkarr" prog.ARR
grep -q '^    0x7f$' prog.ARR || { echo "prog.ARR not remade:"; cat prog.ARR; exit 1; }
echo "make rules: prog.TLD -> prog.BIN -> prog.ARR"
