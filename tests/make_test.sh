#!/usr/bin/env bash
# The make rules, as a Makefile of a user's own meets them:
#   make_test.sh CASE MKBIN MKARR SOURCE_DIR [BUILD_DIR]
# CASE is one of: example (examples/Makefile's default target, a kept
# image, a change made again, make -j), damaged (a damaged load file and a
# failed mkarr leave nothing), subfolder (a header for sub/NAME), any_file
# (make logo.h for logo.png), placement (ALIGN, SECTION, NULL_TERMINATED),
# neutral (the including Makefile's own targets keep make's defaults),
# installed (the rules included from an installed prefix).
set -euo pipefail
case=$1 mkbin=$2 mkarr=$3 source=$4 build=${5:-}
. "$(dirname "$0")/shell_support.sh"
command -v make >/dev/null || skip "no make"
cd "$work"
rules="$source/cmake/consumer/mkbin.mk"
run() { make -s MKBIN="$mkbin" MKARR="$mkarr" "$@"; }
# compile PROGRAM SOURCES...: a C program with every warning an error.
compile() {
  local program=$1
  shift
  gcc -std=c99 -Wall -Wextra -pedantic -Werror -o "$program" "$@" || fail "$program does not compile"
}
show() { # NAME HEADER: a program that writes the array NAME's bytes.
  printf '#include <stdio.h>\n#include "%s"\nint main(void) { return fwrite(%s, 1, %s_size, stdout) != %s_size; }\n' \
    "$2" "$1" "$1" "$1"
}

case $case in
example)
  echo "include $source/examples/Makefile" >Makefile
  cp "$source/examples/prog.TLD" .
  run
  expected='static char prog[] = {
    0x48,0x65,0x6c,0x6c,0x6f,0x21,0x00,0x00,
    0x00,0xde,0xad,0xbe,0xef
};'
  [ "$(cat prog.ARR)" = "$expected" ] || { cat prog.ARR; fail "unexpected prog.ARR"; }
  [ -f prog.BIN ] || fail "make deleted the image prog.BIN"
  # A one-byte image: header, data record of 0x7F, end record.
  touch -d '-1 minute' prog.BIN prog.ARR
  printf '\000\000\012\000\000\001\000\177\005' >prog.TLD
  run prog.ARR
  grep -q '^    0x7f$' prog.ARR || { cat prog.ARR; fail "prog.ARR not made again"; }
  for n in 1 2 3 4; do cp "$source/examples/prog.TLD" p$n.TLD; done
  run -j4 ARRAYS="p1.ARR p2.ARR p3.ARR p4.ARR"
  for n in 1 2 3 4; do
    grep -q '0xde,0xad,0xbe,0xef' p$n.ARR && [ -f p$n.BIN ] || fail "p$n not made"
  done
  ;;
damaged)
  echo "include $rules" >Makefile
  # Cut short inside a data count: 65,538 read errors and the bad record.
  printf '\000\000\012\000\000' >cut.TLD
  expect_failure '65538 bytes could not be read' run cut.ARR
  grep -q 'bad record format on input file value is 255' "$work/said" &&
    [ "$(wc -c <"$work/said")" -lt 600 ] || { head -c 600 "$work/said"; fail "unexpected report"; }
  [ ! -e cut.BIN ] && [ ! -e cut.ARR ] || fail "a damaged image was left behind"
  # An mkarr that fails part way leaves no array to be taken as up to date.
  cp "$source/examples/prog.TLD" half.TLD
  failing_mkarr failing-mkarr
  if make -s MKBIN="$mkbin" MKARR="$work/failing-mkarr" half.ARR 2>/dev/null; then
    fail "a failed mkarr made half.ARR"
  fi
  [ ! -e half.ARR ] || fail "a failed mkarr left half.ARR behind"
  run half.ARR
  grep -q '0xde,0xad,0xbe,0xef' half.ARR || fail "half.ARR not made after the failure"
  # A host read error: mkarr says so, and the rule fails.
  mkdir dir.bin
  expect_failure 'error reading input file' run dir.ARR
  ;;
subfolder)
  echo "include $rules" >Makefile
  mkdir sub
  cp "$source/examples/prog.TLD" sub/fw2.TLD
  run sub/fw2.h
  grep -q '^static char fw2\[\] = {' sub/fw2.ARR || { cat sub/fw2.ARR; fail "sub/fw2.ARR names another array"; }
  show fw2 sub/fw2.h >show.c
  compile show show.c sub/fw2.array.c
  ./show | cmp - sub/fw2.BIN || fail "sub/fw2.h: wrong bytes"
  # A folder named in the program's path is found from the array's folder.
  cp "$mkarr" ./local-mkarr
  rm sub/fw2.ARR
  make -s MKBIN="$mkbin" MKARR=./local-mkarr sub/fw2.ARR
  grep -q '^static char fw2\[\] = {' sub/fw2.ARR || fail "a relative MKARR was not found"
  ;;
any_file)
  echo "include $rules" >Makefile
  head -c 300 /dev/urandom >logo.png
  run logo.h
  show logo logo.h >show.c
  compile show show.c logo.array.c
  ./show | cmp - logo.png || fail "logo.h: wrong bytes"
  ;;
placement)
  echo "include $rules" >Makefile
  head -c 300 /dev/urandom >font.bin
  run font.h ALIGN=64 SECTION=.mkbin_fonts
  printf '#include "font.h"\nint main(void) { return (unsigned long)font %% 64 != 0; }\n' >align.c
  compile align align.c font.array.c
  ./align || fail "ALIGN=64 was not given to the array"
  gcc -c -o font.o font.array.c
  objdump -t font.o | grep -q '\.mkbin_fonts.* font$' || fail "SECTION was not given to the array"
  printf 'some text' >greeting.txt
  run greeting.h NULL_TERMINATED=ON
  printf '#include <string.h>\n#include "greeting.h"\nint main(void) { return strcmp(greeting_text, "some text") != 0; }\n' >text.c
  compile text text.c greeting.array.c
  ./text || fail "NULL_TERMINATED=ON gave no text"
  ;;
neutral)
  # make deletes the intermediate files of the including Makefile's own
  # chains, as it always does: the rules set nothing global.
  cat >Makefile <<EOF
include $rules
%.b: %.a
	cp \$< \$@
%.c2: %.b
	cp \$< \$@
EOF
  echo x >thing.a
  make -s thing.c2
  [ -f thing.c2 ] && [ ! -e thing.b ] || fail "the including Makefile's intermediate thing.b was kept"
  ;;
installed)
  [ -n "$build" ] || fail "installed needs the build folder"
  cmake --install "$build" --prefix "$work/prefix" >/dev/null
  echo "include $work/prefix/share/mkbin/mkbin.mk" >Makefile
  cp "$source/examples/prog.TLD" .
  run prog.h
  show prog prog.h >show.c
  compile show show.c prog.array.c
  ./show | cmp - prog.BIN || fail "installed rules: wrong bytes"
  # The example Makefile that the package ships finds them too.
  mkdir example
  cp "$source/examples/prog.TLD" example/
  make -s -C example -f "$work/prefix/share/doc/mkbin/examples/Makefile" MKBIN="$mkbin" MKARR="$mkarr"
  [ -f example/prog.ARR ] || fail "the installed example Makefile made no array"
  ;;
*) fail "no case $case" ;;
esac
echo "make rules: $case"
