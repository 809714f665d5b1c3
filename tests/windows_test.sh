#!/usr/bin/env bash
# Runs the Windows builds of mkbin and mkarr under wine and checks what
# differs on a CR LF, case-blind host, and what must not.
#   windows_test.sh BUILD_DIR_WITH_EXES EXAMPLES_DIR
set -euo pipefail
exes=$(cd "$1" && pwd) examples=$(cd "$2" && pwd)
source "$(dirname "$0")/wine.sh"
[ -x "$wine" ] || { echo "no wine64"; exit 1; }
cd "$work"

passes=0 failures=0
pass() { echo "ok: $1"; passes=$((passes + 1)); }
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }
run() { # run PROGRAM ARGS... ; sets status and out
  set +e
  out=$("$wine" "$exes/$1.exe" "${@:2}" 2>/dev/null)
  status=$?
  set -e
}
hex() { od -An -v -tx1 "$1" | tr -s ' \n' ' ' | sed 's/^ //;s/ $//'; }
size() { wc -c <"$1" | tr -d ' '; }

# Wine's first start makes its prefix; keep that out of the checks.
"$wine" cmd /c exit >/dev/null 2>&1 || true

# mkarr: CR LF line ends, nothing else different, worked sizes for "prog".
for case in "0:30" "1:40" "8:75" "9:86"; do
  n=${case%%:*} want=${case##*:}
  head -c "$n" /dev/zero | tr '\0' 'A' >prog.BIN
  run mkarr prog
  got=$(size prog.ARR)
  [ "$status" = 0 ] && [ "$got" = "$want" ] && pass "mkarr, $n bytes: $got bytes" ||
    fail "mkarr, $n bytes: status $status, $got bytes, want $want"
done
printf '\001\002\003\004\005\006\007\010\011' >prog.BIN
run mkarr prog
printf 'static char prog[] = {\n    0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08,\n    0x09\n};\n\n' >expected.lf
tr -d '\r' <prog.ARR >got.lf
crs=$(tr -cd '\r' <prog.ARR | wc -c) lfs=$(tr -cd '\n' <prog.ARR | wc -c)
if cmp -s got.lf expected.lf && [ "$crs" = "$lfs" ] && ! grep -qv $'\r$' prog.ARR; then
  pass "mkarr text is the LF text with CR LF line ends"
else
  fail "mkarr text differs from the LF text in more than line ends"; od -c prog.ARR | head
fi

# mkbin: the image is binary and untranslated.
printf '\000\000\012\000\000\006\000\015\012\032\015\000\377\005' >bytes.TLD
run mkbin bytes
[ "$status" = 0 ] && [ "$(hex bytes.BIN)" = "0d 0a 1a 0d 00 ff" ] &&
  pass "mkbin image keeps 0D 0A 1A" || fail "mkbin image: $(hex bytes.BIN)"

# Backslash paths and statuses as the host sees them.
mkdir -p sub
cp "$examples/prog.TLD" sub/prog.TLD
run mkbin 'sub\prog'
[ "$status" = 0 ] && [ -f sub/prog.BIN ] && [ "$(size sub/prog.BIN)" = 13 ] &&
  pass "mkbin sub\\prog makes sub\\prog.BIN, status 0" || fail "mkbin sub\\prog: status $status"
run mkarr 'sub\prog'
[ "$status" = 0 ] && grep -q '^static char sub\\prog\[\] = {' sub/prog.ARR &&
  pass "mkarr sub\\prog names the array sub\\prog" || fail "mkarr sub\\prog: status $status"
run mkbin 'sub\none'
[ "$status" = 1 ] && [ "$out" = $' -- can\'t open input file sub\\none.TLD\r' ] &&
  pass "missing input: message and status 1" || fail "missing input: status $status, '$out'"

# Case-blind names: sub\prog.bin is the file sub/prog.BIN, whose derived
# output sub\prog.BIN is the same file, which must stay intact.
cp "$examples/prog.TLD" sub/prog.BIN
run mkbin 'sub\prog.bin'
if [ "$status" = 1 ] && [ "$out" = $' -- output file is the input file sub\\prog.BIN\r' ] &&
   cmp -s sub/prog.BIN "$examples/prog.TLD"; then
  pass "mkbin sub\\prog.bin is refused and its input kept"
else
  fail "mkbin sub\\prog.bin: status $status, '$out'"
fi

echo "windows: $passes passed, $failures failed"
[ $failures = 0 ]
