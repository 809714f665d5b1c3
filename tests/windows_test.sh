#!/usr/bin/env bash
# Runs the Windows builds of mkbin and mkarr under wine and checks what
# differs on a CR LF, case-blind host, and what must not.
#   windows_test.sh BUILD_DIR_WITH_EXES EXAMPLES_DIR [CASE...]
set -euo pipefail
exes=$(cd "$1" && pwd) examples=$(cd "$2" && pwd)
shift 2
source "$(dirname "$0")/wine.sh"
[ -x "$wine" ] || fail "no wine64"
cd "$work"

run() { # run PROGRAM ARGS... ; sets status and out
  set +e
  out=$("$wine" "$exes/$1.exe" "${@:2}" 2>/dev/null)
  status=$?
  set -e
}
hex() { od -An -v -tx1 "$1" | tr -s ' \n' ' ' | sed 's/^ //;s/ $//'; }
size() { wc -c <"$1" | tr -d ' '; }

# mkarr's worked sizes for "prog", each line ending in CR LF.
case_mkarr_sizes() {
  local case n want
  for case in "0:30" "1:40" "8:75" "9:86"; do
    n=${case%%:*} want=${case##*:}
    head -c "$n" /dev/zero | tr '\0' 'A' >prog.BIN
    run mkarr prog
    [ "$status" = 0 ] && [ "$(size prog.ARR)" = "$want" ] ||
      fail "mkarr, $n bytes: status $status, $(size prog.ARR) bytes, want $want"
  done
}

case_mkarr_line_ends() {
  printf '\001\002\003\004\005\006\007\010\011' >prog.BIN
  run mkarr prog
  printf 'static char prog[] = {\n    0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08,\n    0x09\n};\n\n' >expected.lf
  tr -d '\r' <prog.ARR >got.lf
  local crs lfs
  crs=$(tr -cd '\r' <prog.ARR | wc -c) lfs=$(tr -cd '\n' <prog.ARR | wc -c)
  cmp -s got.lf expected.lf && [ "$crs" = "$lfs" ] && ! grep -qv $'\r$' prog.ARR ||
    { od -c prog.ARR | head; fail "mkarr text differs from the LF text in more than line ends"; }
}

# The image is binary: 0D 0A and 1A pass untranslated.
case_mkbin_binary_image() {
  printf '\000\000\012\000\000\006\000\015\012\032\015\000\377\005' >bytes.TLD
  run mkbin bytes
  [ "$status" = 0 ] && [ "$(hex bytes.BIN)" = "0d 0a 1a 0d 00 ff" ] ||
    fail "mkbin image: status $status, $(hex bytes.BIN)"
}

case_backslash_paths() {
  mkdir -p sub
  cp "$examples/prog.TLD" sub/prog.TLD
  run mkbin 'sub\prog'
  [ "$status" = 0 ] && [ -f sub/prog.BIN ] && [ "$(size sub/prog.BIN)" = 13 ] ||
    fail "mkbin sub\\prog: status $status"
  run mkarr 'sub\prog'
  [ "$status" = 0 ] && grep -q '^static char sub\\prog\[\] = {' sub/prog.ARR ||
    fail "mkarr sub\\prog: status $status"
}

case_missing_input() {
  run mkbin 'sub\none'
  [ "$status" = 1 ] && [ "$out" = $' -- can\'t open input file sub\\none.TLD\r' ] ||
    fail "missing input: status $status, '$out'"
}

# Case-blind names: sub\prog.bin is the file sub/prog.BIN, whose derived
# output sub\prog.BIN is the same file, which must stay intact.
case_case_blind_same_file() {
  mkdir -p sub
  cp "$examples/prog.TLD" sub/prog.BIN
  run mkbin 'sub\prog.bin'
  [ "$status" = 1 ] && [ "$out" = $' -- output file is the input file sub\\prog.BIN\r' ] &&
    cmp -s sub/prog.BIN "$examples/prog.TLD" || fail "mkbin sub\\prog.bin: status $status, '$out'"
}

# Wine's first start makes its prefix; keep that out of the checks.
"$wine" cmd /c exit >/dev/null 2>&1 || true
if [ $# = 0 ]; then
  set -- mkarr_sizes mkarr_line_ends mkbin_binary_image backslash_paths missing_input \
    case_blind_same_file
fi
run_cases "$@"
