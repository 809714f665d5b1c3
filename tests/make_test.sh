#!/usr/bin/env bash
# examples/Makefile: the default target takes the bundled load file to its
# array and keeps the image; a change is made again; a damaged load file
# fails the build with a short report; a failed mkarr leaves no array;
# make -j builds several at once.
#   make_test.sh MKBIN MKARR EXAMPLES_DIR
set -euo pipefail
command -v make >/dev/null || { echo "no make: skipped"; exit 77; }
mkbin=$1 mkarr=$2 examples=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$examples/Makefile" "$examples/prog.TLD" "$work/"
cd "$work"
run() { make -s MKBIN="$mkbin" MKARR="$mkarr" "$@"; }

run
expected='static char prog[] = {
    0x48,0x65,0x6c,0x6c,0x6f,0x21,0x00,0x00,
    0x00,0xde,0xad,0xbe,0xef
};'
[ "$(cat prog.ARR)" = "$expected" ] || { echo "unexpected prog.ARR:"; cat prog.ARR; exit 1; }
[ -f prog.BIN ] || { echo "make deleted the image prog.BIN"; exit 1; }

# A one-byte image: header, data record of 0x7F, end record.
sleep 1
printf '\000\000\012\000\000\001\000\177\005' > prog.TLD
run prog.ARR
grep -q '^    0x7f$' prog.ARR || { echo "prog.ARR not remade:"; cat prog.ARR; exit 1; }

# Cut short inside a data count: 65,538 read errors and the bad record.
printf '\000\000\012\000\000' > cut.TLD
if run cut.ARR 2>err.txt; then
  echo "a damaged load file was embedded"; exit 1
fi
[ ! -e cut.BIN ] && [ ! -e cut.ARR ] || { echo "a damaged image was left behind"; exit 1; }
grep -q '65538 bytes could not be read' err.txt &&
  grep -q 'bad record format on input file value is 255' err.txt &&
  [ "$(wc -c < err.txt)" -lt 400 ] || { echo "unexpected report:"; head -c 600 err.txt; exit 1; }

# An mkarr that fails part way leaves no array to be taken as up to date.
cp "$examples/prog.TLD" half.TLD
printf '#!/bin/sh\nprintf "static char" > "$2"\nexit 255\n' > failing-mkarr
chmod +x failing-mkarr
if make -s MKBIN="$mkbin" MKARR="$work/failing-mkarr" half.ARR 2>/dev/null; then
  echo "a failed mkarr made half.ARR"; exit 1
fi
[ ! -e half.ARR ] || { echo "a failed mkarr left half.ARR behind"; exit 1; }
run half.ARR
grep -q '0xde,0xad,0xbe,0xef' half.ARR || { echo "half.ARR not made after the failure"; exit 1; }

# The header, for C and C++ alike.
if command -v cmake >/dev/null && command -v gcc >/dev/null && command -v g++ >/dev/null; then
  run prog.h MKBIN_HEADER="$examples/../cmake/mkbinHeader.cmake"
  printf '#include <stdio.h>\n#include "prog.h"\nint main(void) { return fwrite(prog, 1, prog_size, stdout) != prog_size; }\n' >show.c
  cp show.c show.cpp
  gcc -std=c99 -Wall -Wextra -pedantic -Werror -o show-c show.c && ./show-c | cmp - prog.BIN ||
    { echo "prog.h from make: wrong in C"; exit 1; }
  g++ -std=c++17 -Wall -Wextra -pedantic -Werror -o show-cpp show.cpp && ./show-cpp | cmp - prog.BIN ||
    { echo "prog.h from make: wrong in C++"; exit 1; }
fi

# Several arrays at once.
for n in 1 2 3 4; do cp "$examples/prog.TLD" p$n.TLD; done
run -j4 ARRAYS="p1.ARR p2.ARR p3.ARR p4.ARR"
for n in 1 2 3 4; do
  grep -q '0xde,0xad,0xbe,0xef' p$n.ARR && [ -f p$n.BIN ] || { echo "p$n not made"; exit 1; }
done
echo "make rules: default target, kept image, rebuild, damaged load file, failed mkarr, header, make -j"
