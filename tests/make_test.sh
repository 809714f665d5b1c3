#!/usr/bin/env bash
# The make rules, as a Makefile of a user's own meets them:
#   make_test.sh CASE MKBIN MKARR MKHDR SOURCE_DIR [BUILD_DIR]
# CASE is one of: example (examples/Makefile's default target, a kept
# image, a change made again, make -j), damaged (a damaged load file and a
# failed mkarr leave nothing), subfolder (an image of sub/NAME), any_file
# (an array of logo.png), placement (ALIGN, SECTION, NULL_TERMINATED),
# neutral (the including Makefile's own targets keep make's defaults),
# installed (the rules included from an installed prefix), blank_folder (a
# project whose path holds a blank), system_headers (arrays named like
# system headers shadow none), copied_example (the installed example
# Makefile copied elsewhere), odd_targets (an absolute target, a file's
# name that is no identifier, an index beside a file of an implicit rule),
# settings (a change of settings makes again what it changes, and only
# that).
set -euo pipefail
case=$1 mkbin=$2 mkarr=$3 mkhdr=$4 source=$5 build=${6:-}
. "$(dirname "$0")/shell_support.sh"
command -v make >/dev/null || skip "no make"
cd "$work"
rules="$source/cmake/consumer/mkbin.mk"
run() { make -s MKBIN="$mkbin" MKARR="$mkarr" MKHDR="$mkhdr" "$@"; }
# rules [ARRAYS [IMAGES]]: a Makefile that names its arrays and images,
# includes the rules, and builds show, which writes the bytes of the array
# SHOWN from show.c.
rules() {
  cat >Makefile <<EOF
MKBIN_ARRAYS = ${1:-}
MKBIN_IMAGES = ${2:-}
include ${3:-$rules}
show: show.o \$(MKBIN_OBJECTS)
	\$(CC) -o \$@ \$^
show.o: CPPFLAGS += \$(MKBIN_CPPFLAGS)
show.o: show.c \$(MKBIN_HEADERS)
EOF
}
show() { # NAME: show.c, which writes the array NAME's bytes.
  printf '#include <stdio.h>\n#include "mkbin/%s.h"\nint main(void) { return fwrite(%s, 1, %s_size, stdout) != %s_size; }\n' \
    "$1" "$1" "$1" "$1" >show.c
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
  # The program that embeds the image, with every image of the list.
  cp "$source/examples/program.c" .
  run -j4 program MKBIN_IMAGES="prog.TLD p1.TLD p2.TLD p3.TLD p4.TLD"
  ./program | cmp - mkbin.out/prog.BIN || fail "the example's program: wrong bytes"
  [ -f mkbin.out/p4.array.o ] || fail "the images of MKBIN_IMAGES were not linked"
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
  # An image of sub/fw2.TLD is the array fw2, as mkbin_add_image names it.
  mkdir sub
  cp "$source/examples/prog.TLD" sub/fw2.TLD
  rules "" sub/fw2.TLD
  show fw2
  run show
  ./show | cmp - "$work/mkbin.out/fw2.BIN" || fail "fw2: wrong bytes"
  grep -q '^static char fw2\[\] = {' mkbin.out/fw2.ARR || { cat mkbin.out/fw2.ARR; fail "fw2.ARR names another array"; }
  # A folder named in the program's path is found from the array's folder.
  cp "$mkarr" ./local-mkarr
  rm mkbin.out/fw2.ARR
  make -s MKBIN="$mkbin" MKARR=./local-mkarr MKHDR="$mkhdr" show
  grep -q '^static char fw2\[\] = {' mkbin.out/fw2.ARR || fail "a relative MKARR was not found"
  ;;
any_file)
  # An array of any file, named as mkbin_add_array names it.
  mkdir fonts
  seeded_bytes logo.png 300
  seeded_bytes fonts/8x16.psf 200 2
  rules "logo.png fonts/8x16.psf"
  show logo_png
  run show
  ./show | cmp - logo.png || fail "logo_png: wrong bytes"
  show _8x16_psf
  rm show.o
  run show
  ./show | cmp - fonts/8x16.psf || fail "_8x16_psf: wrong bytes"
  head -n 1 mkbin.out/include/mkbin/logo_png.h | holds -F '/* Made by mkhdr from logo.png; do not edit. */' ||
    fail "the header does not say who made it"
  # A touched file compiles nothing; new bytes compile its source alone.
  touch -d '-1 minute' mkbin.out/*.o show.c show.o show mkbin.out/include/mkbin/*.h mkbin.out/*.array.c mkbin.out/*.ARR
  before=$(ls -l --time-style=+%s.%N mkbin.out/*.o show.o)
  touch logo.png
  run show
  [ "$(ls -l --time-style=+%s.%N mkbin.out/*.o show.o)" = "$before" ] || fail "a touched file compiled something"
  seeded_bytes logo.png 300 3
  run show
  [ mkbin.out/logo_png.array.o -nt logo.png ] || fail "new bytes were not compiled"
  [ ! show.o -nt logo.png ] || fail "new bytes of the same size compiled what includes the header"
  ./show | cmp - fonts/8x16.psf || fail "_8x16_psf: wrong bytes after a change"
  ;;
placement)
  seeded_bytes font.bin 300
  printf 'some text' >greeting.txt
  rules "font.bin greeting.txt"
  printf '#include "mkbin/font_bin.h"\nint main(void) { return (unsigned long)font_bin %% 64 != 0; }\n' >show.c
  run show ALIGN.font_bin=64 SECTION.font_bin=.mkbin_fonts NULL_TERMINATED.greeting_txt=ON
  ./show || fail "ALIGN.font_bin=64 was not given to the array"
  objdump -t mkbin.out/font_bin.array.o | holds '\.mkbin_fonts.* mkbin_font_bin$' || fail "SECTION was not given to the array"
  printf '#include <string.h>\n#include "mkbin/greeting_txt.h"\nint main(void) { return strcmp(greeting_txt_text, "some text") != 0; }\n' >show.c
  rm show.o
  run show NULL_TERMINATED.greeting_txt=ON
  ./show || fail "NULL_TERMINATED.greeting_txt=ON gave no text"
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
  # The first target after the include, as the README writes it, is what
  # make builds when given no goal, arrays and indexes named or not.
  cp "$source/examples/prog.TLD" .
  mkdir assets
  echo y >assets/y.txt
  printf 'MKBIN_IMAGES = prog.TLD\nMKBIN_INDEXES = assets\ninclude %s\nfirst:\n\techo first >first\n' "$rules" >Makefile
  run
  [ "$(cat first)" = first ] && [ ! -e mkbin.out ] || fail "the rules took the including Makefile's default goal"
  ;;
installed)
  [ -n "$build" ] || fail "installed needs the build folder"
  cmake --install "$build" --prefix "$work/prefix" >/dev/null
  cp "$source/examples/prog.TLD" .
  rules "" prog.TLD "$work/prefix/share/mkbin/mkbin.mk"
  show prog
  run show
  ./show | cmp - mkbin.out/prog.BIN || fail "installed rules: wrong bytes"
  [ "$(make -s --eval 'flags: ; @echo $(MKBIN_CPPFLAGS)' flags)" = "-Imkbin.out/include -I$work/prefix/include" ] ||
    fail "the installed rules do not name the installed headers"
  # The programs installed beside the rules, with none on the PATH.
  rm -rf mkbin.out show show.o
  PATH=/usr/bin:/bin make -s show || fail "the installed rules do not find the installed programs"
  ./show | cmp - mkbin.out/prog.BIN || fail "installed rules and programs: wrong bytes"
  # The example Makefile that the package ships finds them too.
  mkdir example
  cp "$source/examples/prog.TLD" "$source/examples/program.c" example/
  make -s -C example -f "$work/prefix/share/doc/mkbin/examples/Makefile" MKBIN="$mkbin" MKARR="$mkarr" MKHDR="$mkhdr" all program
  [ -f example/prog.ARR ] || fail "the installed example Makefile made no array"
  example/program | cmp - example/mkbin.out/prog.BIN || fail "the installed example's program: wrong bytes"
  ;;
copied_example)
  # The installed example Makefile, copied out of its folder, finds the
  # rules through pkg-config, and says so where it finds none.
  [ -n "$build" ] || fail "copied_example needs the build folder"
  cmake --install "$build" --prefix "$work/prefix" >/dev/null
  cp "$work/prefix/share/doc/mkbin/examples/Makefile" "$source/examples/prog.TLD" "$source/examples/program.c" .
  expect_failure "mkbin.mk not found beside this Makefile or through pkg-config; set MKBIN_RULES to its path" \
    env PKG_CONFIG_PATH=/nonexistent PKG_CONFIG_LIBDIR=/nonexistent make -s
  command -v pkg-config >/dev/null || skip "no pkg-config"
  PKG_CONFIG_PATH="$work/prefix/share/pkgconfig" run all program
  ./program | cmp - mkbin.out/prog.BIN || fail "the copied example's program: wrong bytes"
  grep -q '0xde,0xad,0xbe,0xef' prog.ARR || fail "the copied example made no prog.ARR"
  ;;
odd_targets)
  # A target named by its absolute path is made where it stands.
  cp "$source/examples/prog.TLD" .
  "$mkbin" prog.TLD expected.BIN >/dev/null
  rules
  run "$PWD/prog.BIN"
  cmp prog.BIN expected.BIN || fail "make \$PWD/prog.BIN: wrong bytes"
  # A name that starts with a digit and holds + becomes an identifier.
  seeded_bytes '9lives+x.png' 100
  rules '9lives+x.png'
  show _9lives_x_png
  run show
  ./show | cmp - '9lives+x.png' || fail "_9lives_x_png: wrong bytes"
  # Any array may be given a name, one that no file's name would make.
  printf 'plus' >'plus~.txt'
  rules 'plus~.txt'
  sed -i '1i ARRAY_NAME.plus~.txt = plus_txt' Makefile
  show plus_txt
  rm -f show.o
  run show
  [ "$(./show)" = plus ] || fail "ARRAY_NAME.plus~.txt did not name the array"
  # Rules under a path with a blank stop at once, saying why.
  mkdir -p "pre fix/share/mkbin"
  cp "$rules" "pre fix/share/mkbin/"
  printf 'include %s/pre\\ fix/share/mkbin/mkbin.mk\nall:\n' "$PWD" >Makefile.blank
  expect_failure "path holds a blank" make -f Makefile.blank
  # A file without an extension is an array of its own name, as CMake
  # names it.
  mkdir -p docs
  seeded_bytes docs/README 50
  rules 'docs/README'
  show README
  rm -f show.o
  run show
  ./show | cmp - docs/README || fail "README: wrong bytes"
  # The outputs of an index are made by mkhdr alone, though a lex source
  # of their name lies beside them.
  mkdir -p assets mkbin.out
  printf 'a' >assets/a.txt
  printf 'this is no lex source\n' >mkbin.out/assets.index.l
  { echo 'MKBIN_INDEXES = assets'; cat Makefile; } >Makefile.index
  printf '#include <stdio.h>\n#include "mkbin/assets.h"\nint main(void) { return assets_find("assets/a.txt") == 0; }\n' >show.c
  rm -f show.o
  run -f Makefile.index LEX=false show >make.log 2>&1 || { cat make.log; fail "an index beside assets.index.l does not build"; }
  ./show || fail "the index does not find assets/a.txt"
  ;;
settings)
  # A setting changed on the command line or in the Makefile makes the
  # array or the index again; the same settings make nothing.
  seeded_bytes font.bin 300
  mkdir -p assets
  printf 'a' >assets/a.txt
  printf 'b' >assets/b.tmp
  rules "font.bin"
  { echo 'MKBIN_INDEXES = assets'; cat Makefile; } >Makefile.index
  printf '#include "mkbin/font_bin.h"\n#include "mkbin/assets.h"\nint main(void) { return (unsigned long)font_bin %% 64 != 0 || assets_count != ASSETS; }\n' >show.c
  header=mkbin.out/include/mkbin/font_bin.h index=mkbin.out/include/mkbin/assets.h
  run -f Makefile.index show CFLAGS=-DASSETS=2 ALIGN=64
  ./show || fail "ALIGN=64 was not given"
  touch -d '-1 minute' "$header" "$index" mkbin.out/*.c
  run -f Makefile.index show CFLAGS=-DASSETS=2 ALIGN=64
  [ "$header" -ot show.c ] && [ "$index" -ot show.c ] || fail "the same settings made the array or the index again"
  # Once made with new settings, nothing runs again, though the header's
  # text stayed what it was.
  printf '#!/bin/sh\necho ran >>"%s/mkhdr-runs"\nexec "%s" "$@"\n' "$PWD" "$mkhdr" >counting-mkhdr
  chmod +x counting-mkhdr
  make -s -f Makefile.index MKBIN="$mkbin" MKARR="$mkarr" MKHDR="$PWD/counting-mkhdr" show CFLAGS=-DASSETS=2 ALIGN=64
  [ ! -e mkhdr-runs ] || fail "the same settings run mkhdr again"
  rm -f show.o
  run -f Makefile.index show CFLAGS=-DASSETS=1 ALIGN=64 EXCLUDE.assets='*.tmp'
  ./show || fail "EXCLUDE.assets given on the command line did not make the index again"
  [ "$header" -ot show.c ] || fail "a setting of the index made the array again"
  echo 'ALIGN.font_bin = 4096' >>Makefile.index
  rm -f show.o
  run -f Makefile.index show CFLAGS=-DASSETS=1 EXCLUDE.assets='*.tmp'
  holds -F 'MKBIN_ALIGN 4096' mkbin.out/font_bin.array.c || fail "ALIGN.font_bin set in the Makefile did not make the array again"
  ;;
blank_folder)
  # A project whose folder's path holds a blank.
  mkdir "in a folder" && cd "in a folder"
  cp "$source/examples/prog.TLD" .
  seeded_bytes logo.png 100
  rules logo.png prog.TLD
  show logo_png
  run show prog.ARR
  ./show | cmp - logo.png || fail "logo_png in a folder with a blank: wrong bytes"
  grep -q '0xde,0xad,0xbe,0xef' prog.ARR || fail "no prog.ARR in a folder with a blank"
  ;;
system_headers)
  # Arrays named like system headers shadow none of them: string.txt is
  # mkbin/string_txt.h, and <string.h> stays the C library's.
  printf 'hello' >string.txt
  printf 'world' >time.h
  rules "string.txt time.h"
  cat >show.c <<'EOF'
#include <string.h>
#include <time.h>
#include <stdio.h>
#include "mkbin/string_txt.h"
#include "mkbin/time_h.h"
int main(void) { return strlen("abc") == 3 && time(0) > 0 ? (int)fwrite(string_txt, 1, string_txt_size, stdout) - 5 : 1; }
EOF
  run show CFLAGS="-std=c99 -Wall -Wextra -pedantic -Werror"
  [ "$(./show)" = hello ] || fail "an array named like a system header shadowed it"
  ;;
*) fail "no case $case" ;;
esac
echo "make rules: $case"
