#!/usr/bin/env bash
# The header that the CMake build step writes beside the array text: a file
# of all 256 byte values, a random MiB and an empty file, compiled as C and
# C++ in every standard by gcc and clang (and clang-19, which takes #embed
# in C23) with -Wall -Wextra -pedantic -Werror, by two translation units of
# one program; the bytes read back equal the file, NAME_size is a constant
# expression, the array lies in read-only memory, ALIGN and SECTION place
# it. The cross compilers for small targets (avr-gcc, arm-none-eabi-gcc,
# sdcc) compile it where they are installed.
#   header_test.sh MKBIN MKARR SOURCE_DIR
set -euo pipefail
mkbin=$1 mkarr=$2 source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# step NAME FILE [ALIGN] [SECTION]: the build step of mkbin_add_array.
step() {
  cmake -DMODE=array "-DMKBIN=$mkbin" "-DMKARR=$mkarr" "-DINPUT=$work/$2" "-DDIR=$work/$1" \
    "-DNAME=$1" "-DALIGN=${3:-}" "-DSECTION=${4:-}" -P "$source/cmake/mkbinRun.cmake"
}
fail() { echo "header: $*"; exit 1; }

head -c 1048576 /dev/urandom >mib.bin
printf "$(for i in $(seq 0 255); do printf '\\%03o' $i; done)" >all.bin
[ "$(wc -c <all.bin)" -eq 256 ] || fail "could not make all.bin"
: >none.bin
step all all.bin
step mib mib.bin
step none none.bin
step placed all.bin 64 .mkbin_data
cp all.bin placed.bin

# A program of two translation units that both include NAME.h: one writes
# the bytes to standard output, the other checks NAME_size as a constant.
program() { # NAME SIZE EXT
  local name=$1 size=$2 ext=$3
  cat >"$name-main.$ext" <<EOF
#include <stdio.h>
#include "$name.h"
int check_$name(int);
int main(void)
{
    if (check_$name(1) != 1)
        return 2;
    return fwrite($name, 1, ${name}_size, stdout) == ${name}_size ? 0 : 1;
}
EOF
  cat >"$name-check.$ext" <<EOF
#include "$name.h"
#if defined(__cplusplus) && __cplusplus >= 201103L
static_assert(${name}_size == $size, "size");
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
_Static_assert(${name}_size == $size, "size");
#endif
static char bound[${name}_size + 1];
int check_$name(int x)
{
    bound[0] = (char)$name[0];
    switch (x - 1 + ${name}_size) {
    case ${name}_size:
        return 1;
    default:
        return bound[0] == 0 ? 0 : 3;
    }
}
EOF
}
program all 256 c
program mib 1048576 c
program none 0 c
program placed 256 c
for name in all mib none; do cp $name-main.c $name-main.cpp; cp $name-check.c $name-check.cpp; done

compilers=()
for cc in gcc clang clang-19; do command -v $cc >/dev/null && compilers+=($cc); done
[ ${#compilers[@]} -gt 0 ] || { echo "no C compiler: skipped"; exit 77; }
flags=(-Wall -Wextra -pedantic -Werror)
builds=0
# build COMPILER STD NAME EXT: compiles, links, runs, compares.
build() {
  local cc=$1 std=$2 name=$3 ext=$4 cxx
  cxx=${cc/gcc/g++}
  cxx=${cxx/clang/clang++}
  local compiler=$cc
  [ $ext = cpp ] && compiler=$cxx
  command -v $compiler >/dev/null || return 0
  local exe="$work/$name-$cc-$std"
  $compiler -std=$std "${flags[@]}" -I "$work/$name" -o "$exe" "$name-main.$ext" "$name-check.$ext" \
    2>"$exe.err" || { cat "$exe.err"; fail "$compiler -std=$std does not compile $name.h cleanly"; }
  [ -s "$exe.err" ] && { cat "$exe.err"; fail "$compiler -std=$std says something about $name.h"; }
  "$exe" >"$exe.out" || fail "$name built by $compiler -std=$std failed"
  cmp -s "$exe.out" "$name.bin" || fail "$compiler -std=$std: the bytes of $name differ"
  builds=$((builds + 1))
}
# A MiB of items takes seconds to compile: those builds run side by side.
pids=()
for cc in "${compilers[@]}"; do
  build $cc c99 mib c &
  pids+=($!)
  build $cc c++17 mib cpp &
  pids+=($!)
done
for cc in "${compilers[@]}"; do
  for std in c89 c99 c11 c17; do build $cc $std all c; build $cc $std none c; done
  for std in c++98 c++11 c++17 c++20; do build $cc $std all cpp; build $cc $std none cpp; done
done
for pid in "${pids[@]}"; do wait $pid || exit 1; done
builds=$((builds + ${#pids[@]}))

# Which road a compiler takes: the dependencies name the items or the file.
road() { # COMPILER STD NAME
  $1 -std=$2 -M -I "$work/$3" "$3-main.c" | tr -d '\\\n' | tr ' ' '\n' | grep -qx "$work/$3/$3.items" &&
    echo items || echo embed
}
[ "$(road gcc c17 mib)" = items ] || fail "gcc -std=c17 does not take the items"
if command -v clang-19 >/dev/null; then
  build clang-19 c23 all c
  build clang-19 c23 mib c
  build clang-19 c23 none c
  [ "$(road clang-19 c23 mib)" = embed ] || fail "clang-19 -std=c23 does not take #embed"
  clang-19 -std=c23 -M -I "$work/mib" mib-main.c | grep -q "$work/mib.bin" ||
    fail "clang-19's dependencies leave out the #embed'd file"
  [ "$(road clang-19 c17 mib)" = items ] || fail "clang-19 -std=c17 does not take the items"
  echo "header: clang-19 -std=c23 takes #embed, other standards and compilers the items"
fi

# Read-only memory, alignment and section, in the object's symbol table.
section_of() { # OBJECT SYMBOL
  objdump -t "$1" | awk -v s="$2" '$NF == s { for (i = 1; i <= NF; i++) if ($i ~ /^\./) { print $i; exit } }'
}
gcc -std=c99 "${flags[@]}" -O2 -c -I all -o all.o all-main.c
[ "$(section_of all.o all)" = .rodata ] || fail "the array is in $(section_of all.o all), not .rodata"
gcc -std=c99 "${flags[@]}" -O2 -c -I placed -o placed.o placed-main.c
[ "$(section_of placed.o placed)" = .mkbin_data ] || fail "SECTION did not place the array"
build gcc c99 placed c
build clang c11 placed c
cat >align.c <<'EOF'
#include "placed.h"
int main(void) { return (unsigned long)placed % 64 == 0 ? 0 : 1; }
EOF
gcc -std=c99 "${flags[@]}" -I placed -o align align.c && ./align || fail "ALIGN 64 did not align the array"

# Small targets, where their compilers are installed: a unit that takes
# the array's address, with no C library needed.
address_unit() { # NAME
  printf '#include "%s.h"\nconst unsigned char *address_of_%s(void) { return %s; }\n' $1 $1 $1 >$1-address.c
}
address_unit all
address_unit flash
if command -v avr-gcc >/dev/null; then
  step flash all.bin "" .progmem.data
  program flash 256 c
  avr-gcc -mmcu=atmega328p -std=c99 "${flags[@]}" -Os -c -I flash -o flash.o flash-address.c ||
    fail "avr-gcc does not compile the header"
  avr-objdump -t flash.o | grep -q '\.progmem\.data.* flash$' || fail "avr-gcc: not in .progmem.data"
  echo "header: avr-gcc puts it in flash (.progmem.data)"
fi
if command -v arm-none-eabi-gcc >/dev/null; then
  arm-none-eabi-gcc -mcpu=cortex-m3 -mthumb -std=c99 "${flags[@]}" -Os -c -I all -o arm.o all-address.c ||
    fail "arm-none-eabi-gcc does not compile the header"
  arm-none-eabi-objdump -t arm.o | grep -q '\.rodata.* all$' || fail "arm-none-eabi-gcc: not in .rodata"
  echo "header: arm-none-eabi-gcc puts it in .rodata (flash)"
fi
if command -v sdcc >/dev/null; then
  (cd all && sdcc -mmcs51 --std-c99 -c -I . ../all-address.c >/dev/null) ||
    fail "sdcc does not compile the header"
  grep -A3 '\.area CONST' all/all-address.asm | grep -q '_all:' || fail "sdcc: not in code space (CONST)"
  echo "header: sdcc puts it in code space (CONST)"
fi
echo "header: $builds builds, C and C++, of ${compilers[*]}: clean, same bytes, read-only"
